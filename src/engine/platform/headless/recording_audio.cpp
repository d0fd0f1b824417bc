/*
 * Stands in for a mixer by turning plays into end times on the frame clock. Loading stores a path,
 * a stream flag and a length under a new id; play copies these onto a channel and works out when
 * it ends; the frame step finishes the channels whose time has passed. Pausing, resuming and
 * fading only move or hold back those times. A play leaves its channel through finish alone,
 * whether it ran out, was stopped, was replaced or lost its sound, so its completion is recorded
 * and its callback handed on exactly once.
 */
#include "engine/platform/headless/recording_audio.hpp"

#include <algorithm>

#include "engine/platform/sdl/sdl_audio_decoder.hpp"
#include "engine/storage/storage.hpp"

namespace engine {

RecordingAudio::RecordingAudio(const FrameLoop& loop, const Storage& storage, int channels)
    : Audio(loop.completions, loop.clock, loop.log, channels, true),
      m_storage(storage),
      m_log(loop.log),
      m_channels(static_cast<size_t>(numChannels())) {
    m_step = loop.steps.add([this](double now) { update(now); });
}

RecordingAudio::~RecordingAudio() = default;

SoundHandle RecordingAudio::load(std::string_view name, BaseDir base, bool stream, std::string* why) {
    AudioEvent e{.op = "load", .path = std::string(name)};
    auto file = m_storage.pathFor(name, base);
    std::string error;
    double ms = 0;
    SoundFileCheck check;
    // The length decodeWhole judges below: from the WAV check for a stream that has one, otherwise
    // whatever the decoder measured.
    std::optional<double> known;
    if (!m_storage.exists(file)) {
        error = "no such file";
    } else if (check = checkFile(file, name); !check.ok) {
        error = check.why;
    } else if (known = check.wav ? check.wav->durationMs : std::nullopt; stream && known) {
        // As the desktop has it: the length of the samples the WAV really holds.
        ms = *known;
    } else {
        if (!m_decoderTried) {
            // Set before the attempt, so a decoder that fails to open is not tried again and the
            // warning comes once, not with every load.
            m_decoderTried = true;
            std::string reason;
            m_decoder = SdlAudioDecoder::open(&reason);
            if (!m_decoder) m_log.warning("audio", "sounds cannot be measured, they last 0 ms: " + reason);
        }
        if (m_decoder) {
            auto measured = m_decoder->durationMs(file, stream, &error);
            if (measured) ms = *measured;
        }
        // Still 0 when there is no decoder; the load then succeeds, and the sound ends at the
        // first step after it is played.
        known = ms;
    }
    // A failed load leaves its reason in the record and in why, and uses up no id.
    if (!error.empty()) {
        e.error = error;
        record(std::move(e));
        if (why) *why = error;
        return {};
    }
    record(std::move(e));
    // Ids only count up and are not reused after dispose, so an old handle cannot reach a newer
    // sound.
    SoundHandle h{m_nextId++};
    // A short stream is a whole sound on the desktop: it must not take the stream here either.
    m_sounds.emplace(h.id, Loaded{std::string(name), stream && !decodeWhole(known), ms});
    return h;
}

SoundHandle RecordingAudio::loadSound(std::string_view name, BaseDir base, std::string* why) {
    return load(name, base, false, why);
}

SoundHandle RecordingAudio::loadStream(std::string_view name, BaseDir base, std::string* why) {
    return load(name, base, true, why);
}

SoundHandle RecordingAudio::loadSamples(std::string_view name, const std::vector<int16_t>& samples, int rate,
                                        int channels, std::string* why) {
    AudioEvent e{.op = "load", .path = std::string(name)};
    // Both values are divisors below, so zero or less is refused first.
    if (rate <= 0 || channels <= 0) {
        e.error = "no sample rate or channel count";
        if (why) *why = e.error;
        record(std::move(e));
        return {};
    }
    record(std::move(e));
    // The samples of all channels are counted together: 44100 values on 2 channels are 22050
    // frames, which at a rate of 22050 last 1000 ms.
    double frames = static_cast<double>(samples.size()) / channels;
    SoundHandle h{m_nextId++};
    m_sounds.emplace(h.id, Loaded{std::string(name), false, frames * 1000.0 / rate});
    return h;
}

void RecordingAudio::dispose(SoundHandle sound) {
    auto it = m_sounds.find(sound.id);
    if (it == m_sounds.end()) return;
    record({.op = "dispose", .path = it->second.path});
    // Paused plays count as active and end here too. Each completes false, and its record entry
    // follows the dispose entry.
    for (int ch = 1; ch <= numChannels(); ++ch)
        if (at(ch).active && at(ch).sound == sound) finish(ch, false);
    m_sounds.erase(it);
}

double RecordingAudio::duration(SoundHandle sound) const {
    auto it = m_sounds.find(sound.id);
    return it == m_sounds.end() ? 0 : it->second.durationMs;
}

std::string RecordingAudio::pathOf(SoundHandle sound) const {
    auto it = m_sounds.find(sound.id);
    return it == m_sounds.end() ? std::string() : it->second.path;
}

int RecordingAudio::play(SoundHandle sound, PlayOptions options) {
    auto it = m_sounds.find(sound.id);
    const Loaded* s = it == m_sounds.end() ? nullptr : &it->second;
    // Channel 0 asks for an automatic choice, which starts above the reserved ones: with 2
    // reserved the search begins at 3. A reserved channel can still be named outright.
    int ch = options.channel == 0 ? findFreeChannel(reservedChannels() + 1) : options.channel;
    int loops = options.loops < 0 ? -1 : options.loops;
    AudioEvent e{.op = "play", .path = s ? s->path : std::string(), .loops = loops};
    e.channel = ch;
    // Recorded before the checks, so a play that fails is in the record as well, with the channel
    // it asked for or was given.
    record(std::move(e));
    if (!s || !validChannel(ch)) {
        failPlay(ch, s ? s->path : std::string(), sound, options.onComplete,
                 !s        ? "no such sound"
                 : ch == 0 ? "no free channel"
                           : "no such channel");
        return 0;
    }
    // The old play must be finished before its fields are overwritten, or its callback would be
    // lost without an answer.
    if (at(ch).active) finish(ch, false);
    // One stream at a time, as SDL_mixer has it.
    if (s->stream)
        for (int other = 1; other <= numChannels(); ++other)
            if (other != ch && at(other).active && at(other).stream) finish(other, false);
    double now = nowMs();
    Channel& c = at(ch);
    c.active = true;
    c.paused = false;
    c.sound = sound;
    c.path = s->path;
    c.stream = s->stream;
    // loops counts the repeats after the first play: 500 ms with loops 2, started at 1000, ends at
    // 1000 + 500 * 3 = 2500.
    c.endMs = loops < 0 ? kNever : now + s->durationMs * (loops + 1.0);
    c.fadeEndMs = kNever;
    c.callback = std::move(options.onComplete);
    return ch;
}

// Ends the play on a channel. Path, callback and sound are taken out before the channel is reset,
// and complete comes last, so the channel is already free when the callback is handed over. The
// channel must be valid, as at() does not check.
void RecordingAudio::finish(int channel, bool completed) {
    Channel& c = at(channel);
    AudioEvent e{.op = "complete", .path = c.path, .completed = completed};
    e.channel = channel;
    record(std::move(e));
    AudioCallback cb = std::move(c.callback);
    SoundHandle sound = c.sound;
    c = Channel{};
    complete(cb, {channel, completed, sound});
}

void RecordingAudio::stop(int channel) {
    // 0 means every channel. A number out of range is dropped without a record entry, while a stop
    // that finds nothing playing is still recorded.
    if (channel != 0 && !validChannel(channel)) return;
    AudioEvent e{.op = "stop"};
    e.channel = channel;
    record(std::move(e));
    for (int ch = 1; ch <= numChannels(); ++ch)
        if ((channel == 0 || ch == channel) && at(ch).active) finish(ch, false);
}

void RecordingAudio::pause(int channel) {
    if (channel != 0 && !validChannel(channel)) return;
    AudioEvent e{.op = "pause"};
    e.channel = channel;
    record(std::move(e));
    for (int ch = 1; ch <= numChannels(); ++ch) {
        Channel& c = at(ch);
        // A channel already paused keeps its first pause time; overwriting it would make resume
        // shift the end by too little.
        if ((channel == 0 || ch == channel) && c.active && !c.paused) {
            c.paused = true;
            c.pausedAtMs = nowMs();
        }
    }
}

void RecordingAudio::resume(int channel) {
    if (channel != 0 && !validChannel(channel)) return;
    AudioEvent e{.op = "resume"};
    e.channel = channel;
    record(std::move(e));
    for (int ch = 1; ch <= numChannels(); ++ch) {
        Channel& c = at(ch);
        if ((channel == 0 || ch == channel) && c.active && c.paused) {
            // The end moves by the length of the pause: due at 2000, paused at 1200 and resumed at
            // 1700, it becomes 2500.
            double shift = nowMs() - c.pausedAtMs;
            c.paused = false;
            c.endMs += shift;  // infinity stays infinity
            c.fadeEndMs += shift;
        }
    }
}

void RecordingAudio::fadeOut(int channel, double ms) {
    if (channel != 0 && !validChannel(channel)) return;
    AudioEvent e{.op = "fade", .time = ms};
    e.channel = channel;
    record(std::move(e));
    for (int ch = 1; ch <= numChannels(); ++ch) {
        Channel& c = at(ch);
        if ((channel != 0 && ch != channel) || !c.active) continue;
        if (!(ms > 0)) {  // NaN too: no fade that never ends
            finish(ch, false);
        } else {
            // A second fade can bring the end nearer but not put it off.
            c.fadeEndMs = std::min(c.fadeEndMs, nowMs() + ms);
        }
    }
}

bool RecordingAudio::isChannelPlaying(int channel) const {
    // A paused channel is active but not playing. The range check goes first because at() indexes
    // the vector directly.
    return validChannel(channel) && at(channel).active && !at(channel).paused;
}

bool RecordingAudio::isChannelActive(int channel) const {
    return validChannel(channel) && at(channel).active;
}

void RecordingAudio::applyVolume(int) {}

void RecordingAudio::update(double now) {
    struct Due {
        double at;
        int channel;
        bool completed;
    };
    std::vector<Due> due;
    for (int ch = 1; ch <= numChannels(); ++ch) {
        const Channel& c = at(ch);
        // The times of a paused channel are out of date until resume shifts them, so they must not
        // be compared with now.
        if (!c.active || c.paused) continue;
        double end = std::min(c.endMs, c.fadeEndMs);
        // A faded sound completes false even when its own end comes first, as on the desktop.
        if (now >= end) due.push_back({end, ch, c.fadeEndMs == kNever});
    }
    // Plays that fall due within one frame finish in the order of their end times, not of their
    // channels: with ends at 1010 on channel 1 and 1005 on channel 2, channel 2 goes first. The
    // stable sort leaves ties in channel order.
    std::stable_sort(due.begin(), due.end(), [](const Due& a, const Due& b) { return a.at < b.at; });
    for (const Due& d : due) finish(d.channel, d.completed);
}

std::vector<AudioEvent> RecordingAudio::eventsOf(const std::string& op) const {
    std::vector<AudioEvent> out;
    for (const auto& e : events())
        if (e.op == op) out.push_back(e);
    return out;
}

}  // namespace engine
