// The sound module `sound`: the one way the app plays effects, recorded voices and background
// music. Effects and voices are named by a category and a name of the settings' sound section
// (sfx: baseDir + one object per category), single files by their path, and the music is one
// endless track on channel 1, picked at random from music.background. Channel 2 carries the
// effects and voices that must not overlap; channels 1 and 2 are reserved when the module is
// made, so the automatic channel choice never takes them.
//
// The switches are the state keys "sound" and "music", read at every call (only true counts as
// on). The module owns its cache of loaded sounds (kept for the life of the app; a sound that
// failed to load is not kept, so the next call tries again) and the one music stream. It
// listens to the system events itself: suspend and exit stop and release the music and set a
// resume mark; resume then starts a track again, if the music switch is still on.
//
// The music flag follows what really plays: when the track stops behind the module's back (a
// play on channel 1, a longer stream that takes the mixer's one stream, a stop of every
// channel), the module hears its completion, releases the stream and clears the flag, so a
// later loadAndPlayMusic starts a track again.
//
// Completions: a sound handed to the audio backend completes on the frame loop with an event
// {"completed": true|false, "channel": n}; when nothing plays (switch off, unknown category or
// name, file that does not load) the completion is called before the call returns, with null.
// A completion that arrives after the module is gone is dropped.
// Nothing here throws; a missing file is one error line on channel "sound" and silence.
#pragma once

#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/audio.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/lifetime.hpp"
#include "engine/core/listener_list.hpp"
#include "engine/core/rng.hpp"
#include "engine/engine_fwd.hpp"
#include "engine/scene/scope.hpp"
#include "foundation/config/device_info.hpp"
#include "foundation/log/logger.hpp"

namespace foundation {

class StateStore;

class Sound {
  public:
    static constexpr int kMusicChannel = 1;
    static constexpr int kExclusiveChannel = 2;
    static constexpr const char* kChannel = "sound";
    // null: nothing was played; otherwise the backend's event.
    using Completion = std::function<void(const nlohmann::json& event)>;

    // Reserves channels 1 and 2 and starts listening to system events. audio (the backend) and
    // state (the switches) may be null: nothing plays then. All must outlive the module; init
    // may turn locale to English.
    Sound(engine::Engine& engine, engine::Audio* backend, const StateStore* state, Locale& locale,
          Logger& logger, engine::Rng& rng);
    ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    // The settings' sound section; the music switch as start-up computed it is only logged.
    void init(const nlohmann::json& section, const nlohmann::json& musicEnabled = nullptr);
    bool initialised() const { return m_initialised; }

    // name null or "random": a random name of the category (the same one within a second).
    bool loadAndPlaySound(const std::string& category, const nlohmann::json& name = nullptr,
                          bool exclusive = false, Completion completion = {});
    bool loadAndPlaySoundFile(const std::string& path, Completion completion = {});
    void loadAndPlayMusic();
    void stopMusic();
    void stopSound();
    // Fades channel 2 over ms and gives it its volume back 200 ms after the fade's end.
    void fadeOutSound(double ms = 1000);
    bool isMusicAvailable() const;
    bool isSoundEnabled() const;
    bool hasRecordedVoiceForLanguage(const nlohmann::json& code) const;

    void loadSound(const std::string& category, const nlohmann::json& name);
    void loadSoundFile(const std::string& path);
    void loadSoundCategory(const std::string& category);
    bool playSound(const std::string& category, const nlohmann::json& name, bool exclusive = false,
                   Completion completion = {});
    bool playSoundFile(const std::string& path, Completion completion = {});
    // The cached length in ms, or null.
    nlohmann::json getDuration(const std::string& category, const nlohmann::json& name) const;

    // Start-up's "stop all audio" on suspend and exit: the music is released as on suspend.
    void stopAll();

    // The sfx and music objects of the section (null before init).
    nlohmann::json sfx;
    nlohmann::json music;
    // Stands for the app-wide flag that isSoundEnabled reports; the app's switch is the
    // state key "sound", so nothing sets it.
    bool soundIsEnabled = false;

    bool musicPlaying() const { return m_musicPlaying; }
    bool resumeMark() const { return m_resumeMark; }
    const std::vector<std::string>& recordedVoiceLanguages() const { return m_recordedVoiceLanguages; }

  private:
    bool switchOn(const char* key) const;
    engine::Audio* audio() const;
    std::string pickRandomName(const std::string& category);
    // The cached handle, loading it first when needed; empty when it does not load.
    engine::SoundHandle cachedSound(const std::string& category, const std::string& name);
    engine::SoundHandle cachedFile(const std::string& path);
    bool play(const std::string& category, const std::string& name, bool exclusive,
              const Completion& completion);
    engine::AudioCallback relay(const Completion& completion) const;
    void suspendMusic();
    void musicEnded(engine::SoundHandle stream);
    void onSystemEvent(engine::SystemEventType type);

    // The parts of the app context the module uses.
    struct Parts {
        engine::Engine& engine;
        engine::Audio* audio;
        const StateStore* state;
        Locale& locale;
        Logger& logger;
        engine::Rng& rng;
    };
    Parts m_ctx;
    bool m_initialised = false;
    std::vector<std::string> m_recordedVoiceLanguages;
    std::map<std::string, std::map<std::string, engine::SoundHandle>> m_cache;
    std::map<std::string, std::map<std::string, double>> m_durations;
    std::map<std::string, engine::SoundHandle> m_files;
    // The random name's own generator: reseeded with the wall-clock second before each pick,
    // without touching the context's shared one.
    std::mt19937 m_pickRng;
    engine::SoundHandle m_stream;
    bool m_musicPlaying = false;
    bool m_resumeMark = false;
    // The system listener and the volume-restoring timers; cleared with the module.
    engine::Scope m_scope;
    // Guards every completion handed to the backend.
    engine::Lifetime m_lifetime;
};

}  // namespace foundation
