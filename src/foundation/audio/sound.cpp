/*
 * Plays sound effects and background music through an audio backend that may be null. Effects work
 * in two steps: loading puts a handle in m_cache (by category and name) or m_files (by path), and
 * playing accepts only what is found there; the loadAndPlay methods do both. Music is one stream
 * at a time on its own channel, with m_stream, m_musicPlaying and m_resumeMark recording whether
 * it runs and whether a resume should bring it back. init() supplies the settings that the loads
 * read, and the sound and music switches are read from the state store at each play.
 */
#include "foundation/audio/sound.hpp"

#include <algorithm>
#include <string_view>

#include "engine/engine.hpp"
#include "foundation/persistence/state.hpp"

namespace foundation {

namespace {

// member() returns a reference, so a missing entry needs an object that outlives the call.
const nlohmann::json kNull;

// Anything that is not an object, or lacks the key, yields null, so calls can be nested without
// checks in between. The result refers into the object passed in and lasts only as long as that
// entry does.
const nlohmann::json& member(const nlohmann::json& object, const std::string& key) {
    if (!object.is_object()) return kNull;
    auto it = object.find(key);
    return it == object.end() ? kNull : *it;
}

std::string stringOr(const nlohmann::json& value, const std::string& fallback) {
    return value.is_string() ? value.get<std::string>() : fallback;
}

}  // namespace

Sound::Sound(engine::Engine& engine, engine::Audio* backend, const StateStore* state, Locale& locale,
             Logger& logger, engine::Rng& rng)
    : m_ctx{engine, backend, state, locale, logger, rng}, m_scope(engine) {
    audio();  // reserves channels 1 and 2
    m_scope.hold(
        engine.systemListeners().add([this](const engine::SystemEvent& e) { onSystemEvent(e.type); }));
}

Sound::~Sound() = default;

// The methods fetch the backend here and not from m_ctx, so the reservation is renewed if it has
// dropped below the exclusive channel. A larger reservation is left as it is. Callers must handle
// null.
engine::Audio* Sound::audio() const {
    engine::Audio* a = m_ctx.audio;
    if (a && a->reservedChannels() < kExclusiveChannel) a->reserveChannels(kExclusiveChannel);
    return a;
}

bool Sound::switchOn(const char* key) const {
    // Without a state store both switches count as off, and nothing plays.
    if (!m_ctx.state) return false;
    const nlohmann::json value = m_ctx.state->get(key);
    // The sound switch is off only when it says false or says nothing: a stored 0, a text or
    // any other value is on. The music switch must say true.
    if (std::string_view(key) == "sound") return !value.is_null() && value != false;
    // JSON values of different types are not equal, so a stored 1 or the text "true" leaves the
    // music off.
    return value == true;
}

void Sound::init(const nlohmann::json& section, const nlohmann::json& musicEnabled) {
    Logger& log = m_ctx.logger;
    log.log(kChannel, "Initializing SoundModule");
    log.log(kChannel, "Dumping SoundModule config");
    log.log(kChannel, section);
    log.log(kChannel, "Music enabled: ", musicEnabled);

    const auto& settings = member(section, "settings");
    // Without a settings object, the language list and the locale both stay as they were.
    if (settings.is_object()) {
        m_recordedVoiceLanguages.clear();
        const auto& list = member(settings, "recordedVoiceLanguages");
        if (list.is_array())
            for (const auto& code : list)
                if (code.is_string()) m_recordedVoiceLanguages.push_back(code.get<std::string>());
        // A locale language without recorded voices falls back to English: with "en" and "de"
        // listed, "fr" becomes "en" and "en-US". The fallback does not look for "en" in the list,
        // so an empty list leads there too.
        if (std::find(m_recordedVoiceLanguages.begin(), m_recordedVoiceLanguages.end(),
                      m_ctx.locale.localeLanguage) == m_recordedVoiceLanguages.end()) {
            m_ctx.locale.localeLanguage = "en";
            m_ctx.locale.localeLanguageAndCountry = "en-US";
        }
    }

    // Only the settings are replaced. Handles already in m_cache stay, so after a second init() a
    // loaded name still plays the sound it was loaded with.
    sfx = member(section, "sfx");
    music = member(section, "music");
    log.log(kChannel, "Dumping SoundModule config for sfx and music");
    log.log(kChannel, sfx);
    log.log(kChannel, music);
    m_initialised = true;
}

std::string Sound::pickRandomName(const std::string& category) {
    const auto& names = member(sfx, category);
    // An empty name means there was nothing to pick; cachedSound() then reports it as not found.
    // The check also keeps names.size() - 1 below from wrapping around.
    if (!names.is_object() || names.empty()) return {};
    // Seeded with the second, so two picks within one second name the same sound.
    m_pickRng.seed(static_cast<std::mt19937::result_type>(m_ctx.engine.clock().wallSeconds()));
    // Both ends are included, so three names give 0 to 2. The generator is separate from
    // m_ctx.rng, whose sequence the reseeding leaves undisturbed.
    std::uniform_int_distribution<size_t> pick(0, names.size() - 1);
    auto it = names.begin();
    std::advance(it, static_cast<std::ptrdiff_t>(pick(m_pickRng)));
    return it.key();
}

engine::SoundHandle Sound::cachedSound(const std::string& category, const std::string& name) {
    auto& sounds = m_cache[category];
    // Creates the category's entry in the durations as well, so both maps know the category even
    // when the load fails.
    m_durations[category];
    if (auto it = sounds.find(name); it != sounds.end()) return it->second;

    // No path without sfx, the category or the name.
    const auto& file = member(member(sfx, category), name);
    std::string why = "not in the sound settings";
    engine::SoundHandle h;
    engine::Audio* a = audio();
    if (!name.empty() && file.is_string() && a) {
        // The two parts are joined as they stand, so baseDir must end with its own separator:
        // "audio/" and "hit.wav" give "audio/hit.wav".
        std::string path = stringOr(member(sfx, "baseDir"), "") + file.get<std::string>();
        h = a->loadSound(path, engine::BaseDir::Resource, &why);
        if (!h) why = path + ": " + why;
    }
    // A failure is not remembered: the next call for the same name tries to load it again and logs
    // the error again.
    if (!h) {
        m_ctx.logger.error(kChannel, "Sound " + category + " -> " + (name.empty() ? "nil" : name) +
                                         " not found. Bailing out.");
        m_ctx.logger.debug(kChannel, why);
        return {};
    }
    sounds[name] = h;
    // Taken at load time, so getDuration() needs no backend. The backend is not null here, since a
    // valid handle came from it.
    m_durations[category][name] = a->duration(h);
    m_ctx.logger.log(kChannel, "Sound loaded: object id: " + std::to_string(h.id));
    return h;
}

// The path is used as given, without baseDir or the sfx settings, and no duration is recorded for
// it.
engine::SoundHandle Sound::cachedFile(const std::string& path) {
    if (auto it = m_files.find(path); it != m_files.end()) return it->second;
    engine::Audio* a = audio();
    std::string why = "no audio";
    engine::SoundHandle h = a ? a->loadSound(path, engine::BaseDir::Resource, &why) : engine::SoundHandle{};
    if (!h) {
        m_ctx.logger.error(kChannel, "Sound file " + path + " not found. Bailing out.");
        m_ctx.logger.debug(kChannel, why);
        return {};
    }
    m_files[path] = h;
    m_ctx.logger.log(kChannel, "Sound loaded: object id: " + std::to_string(h.id));
    return h;
}

engine::AudioCallback Sound::relay(const Completion& completion) const {
    if (!completion) return {};
    // The completion is copied into the callback, since the caller's reference may be gone when
    // the sound ends. It receives an object with name, completed and channel, whereas a sound that
    // was never played reports null.
    return m_lifetime.token().guard([completion](const engine::AudioCompletion& c) {
        completion({{"name", "completion"}, {"completed", c.completed}, {"channel", c.channel}});
    });
}

bool Sound::play(const std::string& category, const std::string& name, bool exclusive,
                 const Completion& completion) {
    engine::Audio* a = audio();
    bool played = false;
    if (switchOn("sound") && a) {
        // The exclusive channel is silenced before the sound is looked up.
        if (exclusive && a->isChannelPlaying(kExclusiveChannel)) a->stop(kExclusiveChannel);
        const auto& sounds = m_cache[category];
        auto it = sounds.find(name);
        if (it != sounds.end()) {
            m_ctx.logger.log(kChannel, "playing sound " + category + " - " + name);
            // An exclusive sound always takes the exclusive channel. Any other sound takes it too
            // while it is free, and is otherwise sent with channel 0 so that the running sound is
            // not replaced.
            int channel = !exclusive && a->isChannelActive(kExclusiveChannel) ? 0 : kExclusiveChannel;
            a->play(it->second, {.channel = channel, .loops = 0, .onComplete = relay(completion)});
            played = true;
        }
    }
    // A caller waiting for the completion is answered even when nothing plays: at once, with null,
    // before play() returns false.
    if (!played && completion) completion(nullptr);
    return played;
}

bool Sound::loadAndPlaySound(const std::string& category, const nlohmann::json& name, bool exclusive,
                             Completion completion) {
    m_ctx.logger.log(kChannel, "play sound " + textOf(name) + " in category " + category);
    // Checked before the name is resolved, so nothing is loaded while the sound is switched off.
    if (!switchOn("sound")) {
        if (completion) completion(nullptr);
        return false;
    }
    // Null and "random" pick a name from the category; a number or another value is looked up by
    // its text.
    std::string resolved = name.is_null() || name == "random" ? pickRandomName(category)
                           : name.is_string()                 ? name.get<std::string>()
                                                              : textOf(name);
    // The handle is not needed here: if the load failed, play() misses the name in the cache and
    // answers the completion with null.
    cachedSound(category, resolved);
    return play(category, resolved, exclusive, completion);
}

bool Sound::playSound(const std::string& category, const nlohmann::json& name, bool exclusive,
                      Completion completion) {
    // Nothing is loaded or picked at random here. A name that is not a string becomes the empty
    // name, which cachedSound() never stores, so the call returns false.
    return play(category, name.is_string() ? name.get<std::string>() : std::string(), exclusive, completion);
}

bool Sound::playSoundFile(const std::string& path, Completion completion) {
    engine::Audio* a = audio();
    auto it = m_files.find(path);
    bool played = false;
    if (switchOn("sound") && a && it != m_files.end()) {
        m_ctx.logger.debug(kChannel, "playing sound " + path);
        // Files are sent with channel 0 and never claim or silence the exclusive channel.
        a->play(it->second, {.channel = 0, .loops = 0, .onComplete = relay(completion)});
        played = true;
    }
    if (!played && completion) completion(nullptr);
    return played;
}

bool Sound::loadAndPlaySoundFile(const std::string& path, Completion completion) {
    m_ctx.logger.debug(kChannel, "loadAndPlaySoundFile");
    if (!switchOn("sound")) {
        if (completion) completion(nullptr);
        return false;
    }
    cachedFile(path);
    return playSoundFile(path, std::move(completion));
}

void Sound::loadAndPlayMusic() {
    Logger& log = m_ctx.logger;
    log.log(kChannel, "loadAndPlayMusic");
    if (m_musicPlaying || !isMusicAvailable() || !switchOn("music")) {
        log.log(kChannel, "Music already playing or couldn't be found");
        return;
    }
    log.log(kChannel, "Turning on music ");
    const auto& tracks = member(music, "background");
    // isMusicAvailable() has made sure that this is a non-empty array, which matters because
    // indexing a const array is not range-checked. Three tracks give an index from 0 to 2.
    const auto& track =
        tracks[static_cast<size_t>(m_ctx.rng.range(0, static_cast<int64_t>(tracks.size()) - 1))];
    std::string path = stringOr(member(music, "baseDir"), "") + stringOr(track, "");
    std::string why = "not a file name";
    engine::Audio* a = audio();
    engine::SoundHandle h;
    if (track.is_string() && a) h = a->loadStream(path, engine::BaseDir::Resource, &why);
    if (!h) {
        // The music flag stays clear, so a later call (or resume) tries again.
        log.error(kChannel, "Music " + path + " could not be loaded: " + why);
        return;
    }
    m_ctx.logger.log(kChannel, "Sound loaded: object id: " + std::to_string(h.id));
    // The stream is recorded before play(), so a completion that comes at once already finds it as
    // the current one in musicEnded().
    m_stream = h;
    m_musicPlaying = true;
    a->play(h, {.channel = kMusicChannel,
                .loops = -1,
                .onComplete =
                    m_lifetime.token().guard([this, h](const engine::AudioCompletion&) { musicEnded(h); })});
}

void Sound::musicEnded(engine::SoundHandle stream) {
    // The module's own stops release the stream first; a track that is still the current one
    // was stopped by someone else (or never started).
    if (stream != m_stream) return;
    m_ctx.logger.log(kChannel, "Music stopped");
    // The handle is disposed of before it is cleared, and the cleared flag lets loadAndPlayMusic()
    // start again.
    if (engine::Audio* a = audio()) a->dispose(m_stream);
    m_stream = {};
    m_musicPlaying = false;
}

void Sound::stopMusic() {
    engine::Audio* a = audio();
    if (!m_stream || !a) return;
    a->stop(kMusicChannel);
    a->dispose(m_stream);
    // Once this is empty, a completion that arrives later for the old stream no longer matches in
    // musicEnded() and is ignored.
    m_stream = {};
    m_musicPlaying = false;
    // With the mark cleared, the next resume does not bring the music back, unlike after
    // suspendMusic().
    m_resumeMark = false;
}

void Sound::suspendMusic() {
    engine::Audio* a = audio();
    // Returns before the mark is set, so suspending while no music runs does not ask for any on
    // resume.
    if (!m_stream || !a) return;
    if (a->isChannelActive(kMusicChannel)) a->stop(kMusicChannel);
    a->dispose(m_stream);
    m_stream = {};
    m_musicPlaying = false;
    m_resumeMark = true;
}

void Sound::onSystemEvent(engine::SystemEventType type) {
    using engine::SystemEventType;
    if (type == SystemEventType::ApplicationSuspend || type == SystemEventType::ApplicationExit) {
        suspendMusic();
    } else if (type == SystemEventType::ApplicationResume && m_resumeMark) {
        // Resuming goes through the whole start again: the music switch is read anew, and a track
        // is picked at random and played as a new stream.
        loadAndPlayMusic();
    }
}

void Sound::stopAll() {
    // Suspended and not stopped, so m_resumeMark is set for running music and the next application
    // resume starts it again.
    suspendMusic();
    if (engine::Audio* a = audio()) a->stop();
}

void Sound::stopSound() {
    // Effects that were sent with channel 0, and the music, play on.
    if (engine::Audio* a = audio()) a->stop(kExclusiveChannel);
}

void Sound::fadeOutSound(double ms) {
    engine::Audio* a = audio();
    if (!a) return;
    double before = a->volume(kExclusiveChannel);
    a->fadeOut(kExclusiveChannel, ms);
    // The volume from before the fade is put back 200 ms after its end, so the next sound on the
    // channel is not left quiet: a fade of 500 restores it at 700. The backend is fetched again
    // because this runs later.
    m_scope.performWithDelay(ms + 200, [this, before] {
        if (engine::Audio* now = audio()) now->setVolume(before, kExclusiveChannel);
    });
}

// Tells only whether the settings list a track, not whether it can be loaded or the music switch
// is on.
bool Sound::isMusicAvailable() const {
    const auto& tracks = member(music, "background");
    bool available = tracks.is_array() && !tracks.empty();
    m_ctx.logger.log(kChannel, available ? "Music is available" : "Music is not available");
    return available;
}

bool Sound::isSoundEnabled() const {
    m_ctx.logger.log(kChannel, soundIsEnabled ? "Sound is enabled" : "Sound is disabled");
    // This is the member flag; play() goes by the stored switch through switchOn() instead.
    return soundIsEnabled;
}

bool Sound::hasRecordedVoiceForLanguage(const nlohmann::json& code) const {
    m_ctx.logger.log(kChannel, "hasRecordedVoiceForLanguage " + textOf(code));
    if (!code.is_string() || code.get<std::string>().empty()) return false;
    // The code must match a listed one exactly: "en-US" is not found by a listed "en".
    return std::find(m_recordedVoiceLanguages.begin(), m_recordedVoiceLanguages.end(),
                     code.get<std::string>()) != m_recordedVoiceLanguages.end();
}

void Sound::loadSound(const std::string& category, const nlohmann::json& name) {
    // "random" has no special meaning here and is looked up as an ordinary name.
    cachedSound(category, name.is_string() ? name.get<std::string>() : std::string());
}

void Sound::loadSoundFile(const std::string& path) {
    cachedFile(path);
}

void Sound::loadSoundCategory(const std::string& category) {
    const auto& names = member(sfx, category);
    if (!names.is_object()) {
        m_ctx.logger.warning(kChannel, "WARNING: SOUNDMODULE: CANT FIND SOUND CATEGORY");
        return;
    }
    // A sound that fails to load is logged and the loop goes on; those already cached are not
    // loaded again.
    for (auto it = names.begin(); it != names.end(); ++it) cachedSound(category, it.key());
}

// Answers only for sounds loaded through cachedSound(); one that is listed in the settings but not
// yet loaded gives null.
nlohmann::json Sound::getDuration(const std::string& category, const nlohmann::json& name) const {
    if (!name.is_string()) return nullptr;
    auto c = m_durations.find(category);
    if (c == m_durations.end()) return nullptr;
    auto it = c->second.find(name.get<std::string>());
    return it == c->second.end() ? nlohmann::json() : nlohmann::json(it->second);
}

}  // namespace foundation
