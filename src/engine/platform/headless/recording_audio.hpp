// The headless twin of the desktop's audio: it plays nothing, but keeps the same channels and
// rules as the SDL_mixer backend (reserved channels, the automatic choice, one stream at a
// time with short streams played as sounds, a busy channel stopped before a new play, a faded
// sound completing false) and records every call (keepRecord is on from the start). A play ends when
// the frame clock passes the sound's real length, times the number of plays: each file is
// measured once, when it is loaded, by decoding it with SDL_mixer on the dummy driver, so
// timing tests hold. The per-frame step registered on the engine ends the plays that are due;
// their completions are delivered through the engine's queue in the same frame.
//
// It must go before the frame loop and storage it was made with. A missing or undecodable file fails to load,
// as on the desktop; when SDL_mixer cannot be opened at all, existing files load with length 0
// (one warning on channel "audio").
#pragma once

#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio.hpp"
#include "engine/core/frame_loop.hpp"
#include "engine/core/listener_list.hpp"
#include "engine/core/log.hpp"

namespace engine {

class SdlAudioDecoder;

class RecordingAudio final : public Audio {
  public:
    RecordingAudio(const FrameLoop& loop, const Storage& storage, int channels = kDefaultChannels);
    ~RecordingAudio() override;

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

    // The frame step: ends the plays whose time has come.
    void update(double nowMs);

    // The events of one kind ("play", "complete", ...), in order.
    std::vector<AudioEvent> eventsOf(const std::string& op) const;

  private:
    static constexpr double kNever = std::numeric_limits<double>::infinity();
    struct Loaded {
        std::string path;
        bool stream = false;
        double durationMs = 0;
    };
    struct Channel {
        bool active = false;
        bool paused = false;
        SoundHandle sound;
        std::string path;
        bool stream = false;
        double endMs = kNever;      // natural end; never for endless loops
        double fadeEndMs = kNever;  // where a fade stops it
        double pausedAtMs = 0;
        AudioCallback callback;
    };

    SoundHandle load(std::string_view name, BaseDir base, bool stream, std::string* why);
    void applyVolume(int channel) override;
    Channel& at(int channel) { return m_channels[static_cast<size_t>(channel - 1)]; }
    const Channel& at(int channel) const { return m_channels[static_cast<size_t>(channel - 1)]; }
    void finish(int channel, bool completed);

    const Storage& m_storage;
    const Log& m_log;
    std::unique_ptr<SdlAudioDecoder> m_decoder;
    bool m_decoderTried = false;
    std::unordered_map<uint32_t, Loaded> m_sounds;
    uint32_t m_nextId = 1;
    std::vector<Channel> m_channels;
    // Last, so the step goes first when the backend does.
    Subscription m_step;
};

}  // namespace engine
