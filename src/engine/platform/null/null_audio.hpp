// Audio that plays nothing and needs no device and no SDL, for tests that care only that
// sounds are asked for and finish. It keeps the interface's rules for what cannot play (a
// missing file or a refused WAV header fails to load, with its reason; an empty handle or a
// channel that does not exist completes false), but a play that starts ends at once: its
// completion (completed true, an endless loop too, as there is nothing to loop) arrives in the
// next frame through the completion queue, so no channel is ever busy and stop, pause, resume
// and fades find nothing to act on. A sound lasts what its WAV header says, 0 ms for other
// formats. Every call is kept in the record when asked (keepRecord), as on every backend.
//
// The headless twin (RecordingAudio) is the one to use when a test follows sounds in time.
#pragma once

#include <string>
#include <unordered_map>

#include "engine/audio/audio.hpp"
#include "engine/core/frame_loop.hpp"

namespace engine {

class NullAudio final : public Audio {
  public:
    NullAudio(const FrameLoop& loop, const Storage& storage, int channels = kDefaultChannels);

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
    bool isChannelPlaying(int channel) const override {
        (void)channel;
        return false;
    }
    bool isChannelActive(int channel) const override {
        (void)channel;
        return false;
    }

  private:
    struct Loaded {
        std::string path;
        double durationMs = 0;
    };
    SoundHandle load(std::string_view name, BaseDir base, std::string* why);
    SoundHandle add(std::string_view name, double durationMs);
    void applyVolume(int channel) override { (void)channel; }
    void recordOn(const char* op, int channel);

    const Storage& m_storage;
    std::unordered_map<uint32_t, Loaded> m_sounds;
    uint32_t m_nextId = 1;
};

}  // namespace engine
