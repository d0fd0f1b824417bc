/*
 * Holds the parts of playback that need no mixer: channel volumes, the choice of a free channel,
 * the event record, WAV encoding and the delivery of completions. A backend derives from it and
 * supplies channel state and the real volume change through virtual calls. Record entries are
 * written at once, while completions wait in the task queue under a lifetime guard.
 */
#include "engine/audio/audio.hpp"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

namespace engine {

nlohmann::json AudioEvent::toJson() const {
    nlohmann::json j = {{"t", t}, {"op", op}};
    if (!path.empty()) j["path"] = path;
    // Tests presence, not value, so channel 0 is still written.
    if (channel) j["channel"] = *channel;
    if (loops) j["loops"] = *loops;
    if (volume) j["volume"] = *volume;
    if (completed) j["completed"] = *completed;
    if (time) j["time"] = *time;
    if (!error.empty()) j["error"] = error;
    return j;
}

// A count of 0 or less becomes one channel, which keeps the clamp range in reserveChannels valid
// and m_volumes non-empty.
Audio::Audio(TaskQueue& completions, const Clock& clock, const Log& log, int numChannels, bool keepRecord)
    : m_completions(completions),
      m_clock(clock),
      m_log(log),
      m_numChannels(std::max(1, numChannels)),
      m_volumes(static_cast<size_t>(m_numChannels), 1.0),
      m_keepRecord(keepRecord) {}

Audio::~Audio() = default;

void Audio::reserveChannels(int count) {
    m_reserved = std::clamp(count, 0, m_numChannels);
}

// Channels count from 1, so 0 can mean none. With 4 channels and 1 and 2 active, from 0 gives 3
// and from 5 gives 0.
int Audio::findFreeChannel(int from) const {
    for (int ch = std::max(from, 1); ch <= m_numChannels; ++ch)
        if (!isChannelActive(ch)) return ch;
    return 0;
}

void Audio::setVolume(double volume, int channel) {
    // NaN passes a clamp untouched and would reach the mixer's integer volume: ignored.
    if ((channel != 0 && !validChannel(channel)) || std::isnan(volume)) return;
    volume = std::clamp(volume, 0.0, 1.0);
    // Built after the clamp, so a request for 1.5 is recorded as 1.
    AudioEvent e{.op = "volume", .volume = volume};
    e.channel = channel;
    record(std::move(e));
    for (int ch = 1; ch <= m_numChannels; ++ch)
        if (channel == 0 || ch == channel) {
            // Stored before applyVolume, since the backend takes the level from volume().
            m_volumes[static_cast<size_t>(ch - 1)] = volume;
            applyVolume(ch);
        }
}

double Audio::volume(int channel) const {
    return validChannel(channel) ? m_volumes[static_cast<size_t>(channel - 1)] : 1.0;
}

std::string Audio::eventsAsJsonLines() const {
    std::string out;
    for (const auto& e : m_events) {
        // A file name that is not UTF-8 must not make the whole record throw.
        out += e.toJson().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        out += '\n';
    }
    return out;
}

std::string Audio::wavBytes(const std::vector<int16_t>& samples, int rate, int channels) {
    // Writes the low byte first, so the output is little-endian on any host.
    auto put = [](std::string& out, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    uint32_t data = static_cast<uint32_t>(samples.size() * 2);
    uint32_t ch = static_cast<uint32_t>(std::max(1, channels));
    std::string out = "RIFF";
    // 36 counts the header bytes after this field: 4 for WAVE, 24 for the format chunk, 8 for the
    // data chunk's tag and size. Four samples make data 8 and this field 44.
    put(out, 36 + data, 4);
    out += "WAVEfmt ";
    put(out, 16, 4);
    put(out, 1, 2);  // PCM
    put(out, ch, 2);
    put(out, static_cast<uint32_t>(rate), 4);
    put(out, static_cast<uint32_t>(rate) * ch * 2, 4);
    put(out, ch * 2, 2);
    put(out, 16, 2);
    out += "data";
    put(out, data, 4);
    for (int16_t s : samples) put(out, static_cast<uint16_t>(s), 2);
    return out;
}

SoundFileCheck Audio::checkFile(const std::filesystem::path& file, std::string_view name) const {
    SoundFileCheck check = checkSoundFile(file);
    if (!check.ok) m_log.warning("audio", "sound " + std::string(name) + " is refused: " + check.why);
    return check;
}

void Audio::record(AudioEvent event) {
    if (!m_keepRecord) return;
    event.t = m_clock.nowMs();
    m_events.push_back(std::move(event));
}

void Audio::defer(std::function<void()> fn) {
    m_completions.post(m_lifetime.token().guard(std::move(fn)));
}

void Audio::failPlay(int channel, const std::string& path, SoundHandle sound, const AudioCallback& callback,
                     std::string error) {
    AudioEvent e{.op = "complete", .path = path, .completed = false};
    e.channel = channel;
    e.error = std::move(error);
    record(std::move(e));
    complete(callback, {channel, false, sound});
}

void Audio::complete(const AudioCallback& callback, AudioCompletion completion) {
    if (!callback) return;
    // Captures copies, because the caller's callback may be gone when the queue runs this.
    defer([callback, completion] { callback(completion); });
}

}  // namespace engine
