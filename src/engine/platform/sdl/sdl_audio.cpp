/*
 * Plays sounds through SDL_mixer: decoded chunks on its channels, long streams on its single music
 * player, which is tied to one engine channel at a time. play() pushes a Play onto the channel's
 * deque, or onto the one for streams, before SDL_mixer starts it. When a sound ends or is halted,
 * SDL_mixer's hook finds the open backend and defers a deliver(), which takes the oldest Play and
 * tells its callback whether it ran out or was stopped. Engine channels count from 1 and
 * SDL_mixer's from 0, hence the many "- 1".
 */
#include "engine/platform/sdl/sdl_audio.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/platform/sdl/sdl_audio_mixer.hpp"
#include "engine/storage/storage.hpp"

namespace engine {

namespace {

// SDL_mixer's finish hooks carry no context: they reach the one open backend through this.
std::atomic<SdlAudio*> g_openAudio{nullptr};

void SDLCALL onChannelFinished(int mixChannel) {
    if (SdlAudio* audio = g_openAudio.load()) audio->channelFinished(mixChannel + 1);
}

void SDLCALL onMusicFinished() {
    if (SdlAudio* audio = g_openAudio.load()) audio->streamFinished();
}

Mix_Chunk* chunkOf(void* p) {
    return static_cast<Mix_Chunk*>(p);
}
Mix_Music* musicOf(void* p) {
    return static_cast<Mix_Music*>(p);
}
// A volume of 0.5 gives 64 of SDL_mixer's 128. A negative result would make Mix_Volume read the
// volume instead of setting it.
int mixVolume(double v) {
    return static_cast<int>(std::lround(v * MIX_MAX_VOLUME));
}

}  // namespace

std::unique_ptr<SdlAudio> SdlAudio::create(const FrameLoop& loop, const Storage& storage, std::string* why,
                                           Options options) {
    if (g_openAudio.load()) {
        if (why) *why = "the audio device is in use by another backend";
        return nullptr;
    }
    if (!sdl_mixer::openMixer(options.driver, why)) return nullptr;
    std::unique_ptr<SdlAudio> audio(new SdlAudio(loop, storage, options.channels));
    Mix_AllocateChannels(audio->numChannels());
    // Stored before the hooks go in, so the first note already finds its backend.
    g_openAudio.store(audio.get());
    Mix_ChannelFinished(onChannelFinished);
    Mix_HookMusicFinished(onMusicFinished);
    return audio;
}

// The base class is built before m_plays, so numChannels() is settled by then and each channel
// gets its deque.
SdlAudio::SdlAudio(const FrameLoop& loop, const Storage& storage, int channels)
    : Audio(loop.completions, loop.clock, loop.log, channels, false),
      m_storage(storage),
      m_plays(static_cast<size_t>(numChannels())) {}

SdlAudio::~SdlAudio() {
    // Unhooked first (under SDL_mixer's lock), so no note arrives while the rest goes.
    Mix_ChannelFinished(nullptr);
    Mix_HookMusicFinished(nullptr);
    g_openAudio.store(nullptr);
    // With the hooks gone, sounds still playing here are cut off without a completion.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& [id, s] : m_sounds) {
        if (s.chunk) Mix_FreeChunk(chunkOf(s.chunk));
        if (s.music) Mix_FreeMusic(musicOf(s.music));
    }
    // Last, because chunks and music have to be freed while the mixer is open.
    sdl_mixer::closeMixer();
}

// Each call records one "load" event, with the error in it on failure. A failed load returns an
// empty handle and stores nothing.
SoundHandle SdlAudio::load(std::string_view name, BaseDir base, bool stream, std::string* why) {
    AudioEvent e{.op = "load", .path = std::string(name)};
    auto file = m_storage.pathFor(name, base);
    Loaded s{.path = std::string(name)};
    std::string error;
    SoundFileCheck check;
    if (!m_storage.exists(file)) {
        error = "no such file";
    } else if (check = checkFile(file, name); !check.ok) {
        error = check.why;
    } else {
        // A WAV's length comes from the samples it holds, never from what its header claims.
        std::optional<double> known = check.wav ? check.wav->durationMs : std::nullopt;
        // decodeWhole() may be asked twice. A WAV's length is known before opening; another format
        // has to be opened as music to learn it, and if the answer then is to decode it whole, the
        // music is freed and the chunk branch below takes over.
        if (stream && !decodeWhole(known)) {
            s.music = Mix_LoadMUS(file.string().c_str());
            if (!s.music) error = Mix_GetError();
            // -1 leaves the known length alone. If SDL_mixer cannot tell the length either, the
            // duration ends up 0.
            double seconds = s.music && !known ? Mix_MusicDuration(musicOf(s.music)) : -1;
            if (seconds > 0) known = seconds * 1000.0;
            if (s.music && decodeWhole(known)) {
                Mix_FreeMusic(musicOf(s.music));
                s.music = nullptr;
            }
            s.durationMs = known.value_or(0);
        }
        // Reached by plain sounds and by streams that are to be decoded whole. A stream that
        // failed to open has its error set and is not tried again as a chunk.
        if (error.empty() && !s.music) {
            s.chunk = sdl_mixer::loadChunk(file.string());
            if (!s.chunk) error = Mix_GetError();
            double perMs = sdl_mixer::bytesPerMs();
            // alen is in bytes: at 176.4 bytes per ms (44100 Hz, stereo, 16 bit) a chunk of 88200
            // bytes lasts 500 ms.
            s.durationMs = s.chunk && perMs > 0 ? chunkOf(s.chunk)->alen / perMs : 0;
        }
    }
    if (!error.empty()) {
        e.error = error;
        record(std::move(e));
        if (why) *why = error;
        return {};
    }
    record(std::move(e));
    SoundHandle h{m_nextId++};
    m_sounds.emplace(h.id, std::move(s));
    return h;
}

SoundHandle SdlAudio::loadSound(std::string_view name, BaseDir base, std::string* why) {
    return load(name, base, false, why);
}

SoundHandle SdlAudio::loadStream(std::string_view name, BaseDir base, std::string* why) {
    return load(name, base, true, why);
}

SoundHandle SdlAudio::loadSamples(std::string_view name, const std::vector<int16_t>& samples, int rate,
                                  int channels, std::string* why) {
    AudioEvent e{.op = "load", .path = std::string(name)};
    if (rate <= 0 || channels <= 0) {
        e.error = "no sample rate or channel count";
        if (why) *why = e.error;
        record(std::move(e));
        return {};
    }
    // Through a WAV in memory, so SDL_mixer converts the samples to its device's format.
    std::string wav = wavBytes(samples, rate, channels);
    // The final 1 makes SDL_mixer close the RWops. The chunk gets sample memory of its own, so the
    // WAV bytes need to live only until this call returns.
    Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1);
    if (!chunk) {
        e.error = Mix_GetError();
        if (why) *why = e.error;
        record(std::move(e));
        return {};
    }
    record(std::move(e));
    double perMs = sdl_mixer::bytesPerMs();
    SoundHandle h{m_nextId++};
    m_sounds.emplace(
        h.id,
        Loaded{.path = std::string(name), .chunk = chunk, .durationMs = perMs > 0 ? chunk->alen / perMs : 0});
    return h;
}

// Whatever still plays the sound is halted before its memory is freed, so that play completes as
// stopped. An unknown or already disposed handle is ignored and not recorded.
void SdlAudio::dispose(SoundHandle sound) {
    auto it = m_sounds.find(sound.id);
    if (it == m_sounds.end()) return;
    Loaded& s = it->second;
    record({.op = "dispose", .path = s.path});
    if (s.music && m_streamChannel && !m_streamPlays.empty() && m_streamPlays.back().sound == sound)
        halt(m_streamChannel);
    if (s.chunk)
        for (int ch = 1; ch <= numChannels(); ++ch)
            if (Mix_Playing(ch - 1) && Mix_GetChunk(ch - 1) == chunkOf(s.chunk)) halt(ch);
    if (s.chunk) Mix_FreeChunk(chunkOf(s.chunk));
    if (s.music) Mix_FreeMusic(musicOf(s.music));
    m_sounds.erase(it);
}

double SdlAudio::duration(SoundHandle sound) const {
    auto it = m_sounds.find(sound.id);
    return it == m_sounds.end() ? 0 : it->second.durationMs;
}

std::string SdlAudio::pathOf(SoundHandle sound) const {
    auto it = m_sounds.find(sound.id);
    return it == m_sounds.end() ? std::string() : it->second.path;
}

int SdlAudio::play(SoundHandle sound, PlayOptions options) {
    auto it = m_sounds.find(sound.id);
    const Loaded* s = it == m_sounds.end() ? nullptr : &it->second;
    // Channel 0 asks for a free channel above the reserved ones; a reserved channel is used only
    // when named. If none is free, ch stays 0 and the play fails below.
    int ch = options.channel == 0 ? findFreeChannel(reservedChannels() + 1) : options.channel;
    int loops = options.loops < 0 ? -1 : options.loops;
    AudioEvent e{.op = "play", .path = s ? s->path : std::string(), .loops = loops};
    e.channel = ch;
    // Recorded before the checks, so a play that fails is in the record too.
    record(std::move(e));
    if (!s) {
        failPlay(ch, std::string(), sound, options.onComplete, "no such sound");
        return 0;
    }
    if (!validChannel(ch)) {
        failPlay(ch, s->path, sound, options.onComplete, ch == 0 ? "no free channel" : "no such channel");
        return 0;
    }
    // A busy channel, even a paused one, gives up its sound first. The old completion is then
    // queued before the new Play joins the deque, which keeps the two in order.
    if (isChannelActive(ch)) halt(ch);
    Play p{sound, s->path, ch, std::move(options.onComplete)};
    if (s->music) {
        // One stream at a time: a stream on another channel stops first.
        if (m_streamChannel && m_streamChannel != ch && Mix_PlayingMusic()) halt(m_streamChannel);
        m_streamPlays.push_back(std::move(p));
        m_streamChannel = ch;
        Mix_VolumeMusic(mixVolume(volume(ch)));
        // Here loops counts repeats, but Mix_PlayMusic counts plays: 0 becomes 1 and 2 becomes 3,
        // while -1 stays endless. The min keeps the + 1 from overflowing at the largest int.
        int plays = loops < 0 ? -1 : std::min(loops, std::numeric_limits<int>::max() - 1) + 1;
        if (Mix_PlayMusic(musicOf(s->music), plays) != 0) {
            // No end will be reported for a stream that never started, so its Play comes off the
            // back again and the callback goes to failPlay.
            AudioCallback cb = std::move(m_streamPlays.back().callback);
            m_streamPlays.pop_back();
            m_streamChannel = 0;
            failPlay(ch, s->path, sound, cb, Mix_GetError());
            return 0;
        }
        return ch;
    }
    auto& plays = m_plays[static_cast<size_t>(ch - 1)];
    plays.push_back(std::move(p));
    // Set before the start, so the first samples already have the channel's volume.
    Mix_Volume(ch - 1, mixVolume(volume(ch)));
    // Mix_PlayChannel counts repeats itself, so loops goes in unchanged: 2 plays the chunk three
    // times.
    if (Mix_PlayChannel(ch - 1, chunkOf(s->chunk), loops) < 0) {
        AudioCallback cb = std::move(plays.back().callback);
        plays.pop_back();
        failPlay(ch, s->path, sound, cb, Mix_GetError());
        return 0;
    }
    return ch;
}

void SdlAudio::halt(int channel) {
    // m_streamChannel keeps its value after a stream has ended, so Mix_PlayingMusic() must confirm
    // that there is something to halt.
    if (ownsStream(channel) && Mix_PlayingMusic()) {
        if (!m_streamPlays.empty()) m_streamPlays.back().stopped = true;
        Mix_HaltMusic();  // its note is queued before this returns
    }
    if (Mix_Playing(channel - 1)) {
        auto& plays = m_plays[static_cast<size_t>(channel - 1)];
        // back() is the play now sounding; those before it have ended and await delivery. If one
        // sound ran out and a second is halted before deliver() runs, the first still reports true
        // and the second false.
        if (!plays.empty()) plays.back().stopped = true;
        Mix_HaltChannel(channel - 1);
    }
}

// Channel 0 means all of them, as in pause, resume and fadeOut. A channel that does not exist is
// ignored without a record.
void SdlAudio::stop(int channel) {
    if (channel != 0 && !validChannel(channel)) return;
    AudioEvent e{.op = "stop"};
    e.channel = channel;
    record(std::move(e));
    for (int ch = 1; ch <= numChannels(); ++ch)
        if (channel == 0 || ch == channel) halt(ch);
}

void SdlAudio::pause(int channel) {
    if (channel != 0 && !validChannel(channel)) return;
    AudioEvent e{.op = "pause"};
    e.channel = channel;
    record(std::move(e));
    // SDL_mixer marks a channel paused with the tick count of the pause, and a count of 0 reads
    // as "not paused": a pause in SDL's first millisecond would be lost.
    while (SDL_GetTicks() == 0) SDL_Delay(1);
    for (int ch = 1; ch <= numChannels(); ++ch) {
        if (channel != 0 && ch != channel) continue;
        if (Mix_Playing(ch - 1)) Mix_Pause(ch - 1);
        if (ownsStream(ch) && Mix_PlayingMusic()) Mix_PauseMusic();
    }
}

void SdlAudio::resume(int channel) {
    if (channel != 0 && !validChannel(channel)) return;
    AudioEvent e{.op = "resume"};
    e.channel = channel;
    record(std::move(e));
    for (int ch = 1; ch <= numChannels(); ++ch) {
        if (channel != 0 && ch != channel) continue;
        Mix_Resume(ch - 1);
        if (ownsStream(ch)) Mix_ResumeMusic();
    }
}

void SdlAudio::fadeOut(int channel, double ms) {
    if (channel != 0 && !validChannel(channel)) return;
    AudioEvent e{.op = "fade", .time = ms};
    e.channel = channel;
    record(std::move(e));
    // Whole milliseconds for SDL_mixer; NaN stops at once, as the recorder does.
    int fadeMs = ms > 0 ? static_cast<int>(std::lround(std::min(ms, 1e9))) : 0;
    for (int ch = 1; ch <= numChannels(); ++ch) {
        if (channel != 0 && ch != channel) continue;
        // 0.4 ms rounds to 0 and halts like a zero or negative time. The cap of 1e9 keeps a huge
        // time within an int.
        if (fadeMs <= 0) {
            halt(ch);
            continue;
        }
        // A faded sound counts as stopped, even when it would have ended during the fade.
        if (ownsStream(ch) && Mix_PlayingMusic()) {
            if (!m_streamPlays.empty()) m_streamPlays.back().stopped = true;
            Mix_FadeOutMusic(fadeMs);
        }
        if (Mix_Playing(ch - 1)) {
            auto& plays = m_plays[static_cast<size_t>(ch - 1)];
            if (!plays.empty()) plays.back().stopped = true;
            // The completion comes when the fade ends. Until then the channel stays active, and a
            // play() on it halts the fading sound first.
            Mix_FadeOutChannel(ch - 1, fadeMs);
        }
    }
}

bool SdlAudio::isChannelPlaying(int channel) const {
    if (!validChannel(channel)) return false;
    // Mix_Playing stays true for a paused channel, so the pause is asked for separately.
    if (Mix_Playing(channel - 1) && !Mix_Paused(channel - 1)) return true;
    return ownsStream(channel) && Mix_PlayingMusic() && !Mix_PausedMusic();
}

// Paused sounds count as active here, unlike in isChannelPlaying.
bool SdlAudio::isChannelActive(int channel) const {
    if (!validChannel(channel)) return false;
    return Mix_Playing(channel - 1) || (ownsStream(channel) && Mix_PlayingMusic());
}

void SdlAudio::applyVolume(int channel) {
    Mix_Volume(channel - 1, mixVolume(volume(channel)));
    // Music has a volume apart from the mixer channels, so the stream's channel sets both.
    if (ownsStream(channel)) Mix_VolumeMusic(mixVolume(volume(channel)));
}

// SDL_mixer may call this from its audio thread and forbids calls back into it from the hook, so
// the work on the deque is left to the deferred deliver().
void SdlAudio::channelFinished(int channel) {
    if (!validChannel(channel)) return;
    defer([this, channel] { deliver(m_plays[static_cast<size_t>(channel - 1)]); });
}

// Streams of all channels share one deque, so a completion takes its channel from the Play:
// m_streamChannel may already belong to a newer stream.
void SdlAudio::streamFinished() {
    defer([this] { deliver(m_streamPlays); });
}

// One note delivers one Play, oldest first; a note that finds the deque empty is dropped.
void SdlAudio::deliver(std::deque<Play>& plays) {
    if (plays.empty()) return;
    Play p = std::move(plays.front());
    // Removed before the callback runs, as the callback may call play() and push onto this same
    // deque.
    plays.pop_front();
    AudioEvent e{.op = "complete", .path = p.path, .completed = !p.stopped};
    e.channel = p.channel;
    record(std::move(e));
    if (p.callback) p.callback({p.channel, !p.stopped, p.sound});
}

}  // namespace engine
