// The audio interface the game plays through: sounds (decoded whole when loaded) and streams
// (decoded while they play; one stream plays at a time), on numbered channels 1..N. The first
// channels can be reserved, so the automatic choice ("the first free channel after the reserved
// ones") never takes them. A play runs once or loops (forever with loops -1) and ends with one
// completion: completed true when it played to its end, false when it was stopped, faded out,
// replaced or could not start. Completions are delivered on the frame loop through the engine's
// completion queue, never inside the call that started or stopped the sound.
//
// Streams: the mixer has one stream, and it belongs to the music on channel 1. A file asked for
// as a stream that lasts no longer than kWholeStreamMs (a navigation or selection sound) is
// decoded whole and plays as a sound, so it never takes the stream from the music. A longer
// stream played on another channel takes the stream over, and the play it replaces completes
// with false, so whoever played it learns that it stopped.
//
// Before a file reaches the decoder its header is read: a WAV that claims no channels, an
// absurd rate or sample size, or no samples is refused (one warning on channel "audio" naming
// the file and why, an empty handle); a WAV whose header claims more samples than the file
// holds lasts as long as the samples it really has. Other formats go to the decoder as they are.
//
// The backend owns every loaded sound until it is disposed or the backend goes; handles of
// disposed sounds are ignored. While keepRecord is on, every call is kept in a record (load,
// play, stop, fade, volume, complete, ...) that the runner can write as JSON lines; the desktop
// backend starts with it off, so a long run does not grow. Nothing here throws: a sound that
// cannot be loaded gives an empty handle and the reason, and playing an empty handle or on a
// channel that does not exist plays nothing and completes with false. Completions of a backend
// that is gone never fire.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/audio/wav_header.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/lifetime.hpp"
#include "engine/core/log.hpp"
#include "engine/core/task_queue.hpp"
#include "engine/engine_fwd.hpp"
#include "engine/storage/base_dir.hpp"

namespace engine {

struct SoundHandle {
    uint32_t id = 0;  // 0: no sound
    explicit operator bool() const { return id != 0; }
    bool operator==(const SoundHandle&) const = default;
};

struct AudioCompletion {
    int channel = 0;
    bool completed = false;  // true: played to its end; false: stopped or never started
    SoundHandle sound;
};
using AudioCallback = std::function<void(const AudioCompletion&)>;

struct PlayOptions {
    int channel = 0;  // 0: the first free channel after the reserved ones
    int loops = 0;    // plays after the first one; -1 loops until stopped
    AudioCallback onComplete;
};

// One entry of the record. Fields that do not apply to an operation stay empty.
struct AudioEvent {
    double t = 0;    // frame clock, ms
    std::string op;  // "load", "play", "stop", "fade", "volume", "complete", "pause", "resume", "dispose"
    std::string path;
    std::optional<int> channel;
    std::optional<int> loops;
    std::optional<double> volume;
    std::optional<bool> completed;
    std::optional<double> time;  // fade time, ms
    std::string error;           // why a load failed

    nlohmann::json toJson() const;
};

class Audio {
  public:
    static constexpr int kDefaultChannels = 32;
    static constexpr int kMusicChannel = 1;
    // A stream no longer than this is decoded whole (about 1.7 MB at the device's format).
    static constexpr double kWholeStreamMs = 10000;

    virtual ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // name is resolved in the base directory; the record keeps it as given.
    [[nodiscard]] virtual SoundHandle loadSound(std::string_view name, BaseDir base = BaseDir::Resource,
                                                std::string* why = nullptr) = 0;
    [[nodiscard]] virtual SoundHandle loadStream(std::string_view name, BaseDir base = BaseDir::Resource,
                                                 std::string* why = nullptr) = 0;
    // A sound from 16-bit samples in memory (channels interleaved), such as synthesised speech;
    // the record names it by name.
    [[nodiscard]] virtual SoundHandle loadSamples(std::string_view name, const std::vector<int16_t>& samples,
                                                  int rate, int channels, std::string* why = nullptr) = 0;
    // Stops the channels playing it (completed false), then frees it.
    virtual void dispose(SoundHandle sound) = 0;
    // Milliseconds of one play; 0 for an unknown handle.
    virtual double duration(SoundHandle sound) const = 0;
    // The name the sound was loaded by, empty for an unknown handle.
    virtual std::string pathOf(SoundHandle sound) const = 0;

    // The channel used, or 0 when nothing plays (the completion still comes, completed false).
    // A channel that is busy is stopped first.
    virtual int play(SoundHandle sound, PlayOptions options = {}) = 0;
    // channel 0: every channel.
    virtual void stop(int channel = 0) = 0;
    virtual void pause(int channel = 0) = 0;
    virtual void resume(int channel = 0) = 0;
    // The channel's sound fades to silence over ms and then stops (completed false).
    virtual void fadeOut(int channel, double ms) = 0;
    virtual bool isChannelPlaying(int channel) const = 0;
    // Playing or paused.
    virtual bool isChannelActive(int channel) const = 0;

    int numChannels() const { return m_numChannels; }
    // Channels 1..count are left out of the automatic choice.
    void reserveChannels(int count);
    int reservedChannels() const { return m_reserved; }
    // The first channel at or after from that is neither playing nor paused; 0 when none is.
    int findFreeChannel(int from = 1) const;
    bool isChannelPaused(int channel) const { return isChannelActive(channel) && !isChannelPlaying(channel); }

    // 0..1; channel 0 sets every channel. NaN changes nothing.
    void setVolume(double volume, int channel = 0);
    // 1 for a channel that does not exist.
    double volume(int channel) const;

    // Off: calls are no longer kept (those kept so far stay).
    void keepRecord(bool on) { m_keepRecord = on; }
    bool keepsRecord() const { return m_keepRecord; }
    const std::vector<AudioEvent>& events() const { return m_events; }
    // One JSON object a line, in the order of the calls.
    std::string eventsAsJsonLines() const;

    // The bytes of a 16-bit PCM WAV file holding the samples.
    static std::string wavBytes(const std::vector<int16_t>& samples, int rate, int channels);

  protected:
    Audio(TaskQueue& completions, const Clock& clock, const Log& log, int numChannels, bool keepRecord);

    bool validChannel(int channel) const { return channel >= 1 && channel <= m_numChannels; }
    double nowMs() const { return m_clock.nowMs(); }
    void record(AudioEvent event);
    // Runs fn on the frame loop, unless the backend is gone by then. Any thread may call it.
    void defer(std::function<void()> fn);
    // The completion, on the frame loop.
    void complete(const AudioCallback& callback, AudioCompletion completion);
    // A play that could not start: recorded as completed false with the reason, and completed.
    void failPlay(int channel, const std::string& path, SoundHandle sound, const AudioCallback& callback,
                  std::string error);
    // The file's header, read before it is decoded; a refusal is logged here, once.
    SoundFileCheck checkFile(const std::filesystem::path& file, std::string_view name) const;
    // Whether a file asked for as a stream, of this length (nullopt: unknown), is decoded whole.
    static bool decodeWhole(std::optional<double> ms) { return ms && *ms > 0 && *ms <= kWholeStreamMs; }
    const Log& log() const { return m_log; }
    // The backend applies a channel's volume (from volume(channel)).
    virtual void applyVolume(int channel) = 0;

  private:
    TaskQueue& m_completions;
    const Clock& m_clock;
    const Log& m_log;
    int m_numChannels;
    int m_reserved = 0;
    std::vector<double> m_volumes;
    std::vector<AudioEvent> m_events;
    bool m_keepRecord = false;
    Lifetime m_lifetime;  // guards everything deferred to the frame loop
};

}  // namespace engine
