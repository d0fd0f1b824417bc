// The desktop's audio: SDL_mixer plays sounds (Mix_Chunk, decoded whole) on its numbered
// channels and one stream (Mix_Music) at a time, owned by whichever channel it was played on.
// A stream that lasts no longer than kWholeStreamMs is loaded as a Mix_Chunk, so only the
// music holds the Mix_Music. MP3, WAV and OGG decode; a WAV's header is checked first and
// its length read from the samples it holds. The record is off until keepRecord(true). SDL_mixer tells that a
// channel or the stream has finished on its mixing thread (or inside a halt); the backend only queues that
// note, and the frame loop matches it to the play, records it and calls the completion. A channel's plays
// finish in the order they started, so the notes are matched first in, first out.
//
// SDL_mixer is one device per process and its finish hooks carry no context, so one SdlAudio
// can be open at a time; create answers null for a second one, and when no device opens.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio.hpp"
#include "engine/core/frame_loop.hpp"

namespace engine {

class SdlAudio final : public Audio {
  public:
    struct Options {
        std::string driver;  // empty: SDL's choice (or SDL_AUDIODRIVER)
        int channels = kDefaultChannels;
    };

    // Null, with the reason, when no audio device can be opened.
    [[nodiscard]] static std::unique_ptr<SdlAudio> create(const FrameLoop& loop, const Storage& storage,
                                                          std::string* why, Options options);
    [[nodiscard]] static std::unique_ptr<SdlAudio> create(const FrameLoop& loop, const Storage& storage,
                                                          std::string* why) {
        return create(loop, storage, why, {});
    }
    ~SdlAudio() override;

    SoundHandle loadSound(std::string_view name, BaseDir base = BaseDir::Resource,
                          std::string* why = nullptr) override;
    SoundHandle loadStream(std::string_view name, BaseDir base = BaseDir::Resource,
                           std::string* why = nullptr) override;
    SoundHandle loadSamples(std::string_view name, const std::vector<int16_t>& samples, int rate,
                            int channels, std::string* why = nullptr) override;
    void dispose(SoundHandle sound) override;
    double duration(SoundHandle sound) const override;
    std::string pathOf(SoundHandle sound) const override;

    int play(SoundHandle sound, PlayOptions options = {}) override;
    void stop(int channel = 0) override;
    void pause(int channel = 0) override;
    void resume(int channel = 0) override;
    void fadeOut(int channel, double ms) override;
    bool isChannelPlaying(int channel) const override;
    bool isChannelActive(int channel) const override;

    // SDL_mixer's notes, from its thread: queued for the frame loop.
    void channelFinished(int channel);
    void streamFinished();

  private:
    struct Loaded {
        std::string path;
        void* chunk = nullptr;  // Mix_Chunk
        void* music = nullptr;  // Mix_Music
        double durationMs = 0;
    };
    struct Play {
        SoundHandle sound;
        std::string path;
        int channel = 0;
        AudioCallback callback;
        bool stopped = false;
    };

    SdlAudio(const FrameLoop& loop, const Storage& storage, int channels);
    SoundHandle load(std::string_view name, BaseDir base, bool stream, std::string* why);
    void applyVolume(int channel) override;
    bool ownsStream(int channel) const { return m_streamChannel != 0 && channel == m_streamChannel; }
    // Stops what plays on the channel, marking it stopped; records nothing.
    void halt(int channel);
    void deliver(std::deque<Play>& plays);

    const Storage& m_storage;
    std::unordered_map<uint32_t, Loaded> m_sounds;
    uint32_t m_nextId = 1;
    std::vector<std::deque<Play>> m_plays;  // per channel, oldest first
    std::deque<Play> m_streamPlays;
    int m_streamChannel = 0;
};

}  // namespace engine
