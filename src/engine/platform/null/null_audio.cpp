/*
 * Lets sounds load and play without any time passing. Loading checks the file and stores its path
 * and length under a new id; play looks the sound up, picks a channel and hands on a successful
 * completion before it returns. Since no play outlasts that call, stop, pause, resume and fadeOut
 * have nothing to act on and only pass an event to record.
 */
#include "engine/platform/null/null_audio.hpp"

#include "engine/storage/storage.hpp"

namespace engine {

NullAudio::NullAudio(const FrameLoop& loop, const Storage& storage, int channels)
    : Audio(loop.completions, loop.clock, loop.log, channels, false), m_storage(storage) {}

SoundHandle NullAudio::add(std::string_view name, double durationMs) {
    record({.op = "load", .path = std::string(name)});
    SoundHandle h{m_nextId++};
    m_sounds.emplace(h.id, Loaded{std::string(name), durationMs});
    return h;
}

SoundHandle NullAudio::load(std::string_view name, BaseDir base, std::string* why) {
    auto file = m_storage.pathFor(name, base);
    std::string error;
    SoundFileCheck check;
    // The same two checks as in the recording twin, existence first and then the file itself, but
    // nothing is decoded here.
    if (!m_storage.exists(file)) {
        error = "no such file";
    } else if (check = checkFile(file, name); !check.ok) {
        error = check.why;
    }
    if (!error.empty()) {
        record({.op = "load", .path = std::string(name), .error = error});
        if (why) *why = error;
        return {};
    }
    // Only a WAV whose check yields a duration gets a real length; other files load with 0. This
    // affects duration() alone, as play does not wait for it.
    return add(name, check.wav && check.wav->durationMs ? *check.wav->durationMs : 0);
}

SoundHandle NullAudio::loadSound(std::string_view name, BaseDir base, std::string* why) {
    return load(name, base, why);
}

SoundHandle NullAudio::loadStream(std::string_view name, BaseDir base, std::string* why) {
    return load(name, base, why);
}

SoundHandle NullAudio::loadSamples(std::string_view name, const std::vector<int16_t>& samples, int rate,
                                   int channels, std::string* why) {
    // Keeps the division in the length below from meeting a zero.
    if (rate <= 0 || channels <= 0) {
        std::string error = "no sample rate or channel count";
        record({.op = "load", .path = std::string(name), .error = error});
        if (why) *why = error;
        return {};
    }
    // 8000 values on 2 channels are 4000 frames, which at a rate of 16000 last 250 ms.
    return add(name, static_cast<double>(samples.size()) / channels * 1000.0 / rate);
}

void NullAudio::dispose(SoundHandle sound) {
    auto it = m_sounds.find(sound.id);
    if (it == m_sounds.end()) return;
    record({.op = "dispose", .path = it->second.path});
    // There is no channel to stop first, because each play has already completed.
    m_sounds.erase(it);
}

double NullAudio::duration(SoundHandle sound) const {
    auto it = m_sounds.find(sound.id);
    return it == m_sounds.end() ? 0 : it->second.durationMs;
}

std::string NullAudio::pathOf(SoundHandle sound) const {
    auto it = m_sounds.find(sound.id);
    return it == m_sounds.end() ? std::string() : it->second.path;
}

int NullAudio::play(SoundHandle sound, PlayOptions options) {
    auto it = m_sounds.find(sound.id);
    const Loaded* s = it == m_sounds.end() ? nullptr : &it->second;
    // 0 leaves the choice to the search above the reserved channels; any other number is taken as
    // given and checked below.
    int ch = options.channel == 0 ? findFreeChannel(reservedChannels() + 1) : options.channel;
    const std::string path = s ? s->path : std::string();
    AudioEvent e{.op = "play", .path = path, .loops = options.loops < 0 ? -1 : options.loops};
    e.channel = ch;
    record(std::move(e));
    if (!s || !validChannel(ch)) {
        // The callback goes to failPlay along with the reason, and the caller gets 0 instead of a
        // channel.
        failPlay(ch, path, sound, options.onComplete, !s ? "no such sound" : "no such channel");
        return 0;
    }
    // Completes true whatever loops says, so even an endless play ends here. The entry is recorded
    // before the callback is handed on, which keeps play and complete next to each other in the
    // order of events.
    AudioEvent done{.op = "complete", .path = path, .completed = true};
    done.channel = ch;
    record(std::move(done));
    complete(options.onComplete, {ch, true, sound});
    return ch;
}

// The channel is passed on unchecked, so a number out of range reaches record too, unlike in the
// recording twin.
void NullAudio::recordOn(const char* op, int channel) {
    AudioEvent e{.op = op};
    e.channel = channel;
    record(std::move(e));
}

void NullAudio::stop(int channel) {
    recordOn("stop", channel);
}

void NullAudio::pause(int channel) {
    recordOn("pause", channel);
}

void NullAudio::resume(int channel) {
    recordOn("resume", channel);
}

void NullAudio::fadeOut(int channel, double ms) {
    // The time goes into the event unchanged; no fade runs and no completion follows.
    AudioEvent e{.op = "fade", .time = ms};
    e.channel = channel;
    record(std::move(e));
}

}  // namespace engine
