// `tts`: a thin wrapper over the device's speech engine with a language choice, for templates
// that speak texts aloud; the running app does not load it. It switches itself on only where no
// recorded voice exists for the device's language and country (always in debug runs), starts
// the engine once and speaks every text in the current speech language at pitch, rate and
// volume 1. The engine belongs to the context (ctx.textToSpeech); without one, or when the
// engine reports an error at start, speech stays off and texts complete with false. Log
// channel "TTS". Nothing here throws.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/lifetime.hpp"
#include "engine/native/text_to_speech.hpp"
#include "foundation/config/device_info.hpp"
#include "foundation/log/logger.hpp"

namespace foundation {

class Tts {
  public:
    static constexpr const char* kChannel = "TTS";
    // null: called by the module itself; otherwise {"id": text, "completed": flag}.
    using Completion = std::function<void(const nlohmann::json& event)>;

    // textToSpeech may be null (speech stays off); locale is read at init. All must outlive it.
    Tts(engine::TextToSpeech* textToSpeech, const Locale& locale, bool debugEnabled, Logger& logger);
    ~Tts();
    Tts(const Tts&) = delete;
    Tts& operator=(const Tts&) = delete;

    // settings: {enableTTS, recordedVoiceLanguages ("en-US" style)}.
    void init(const nlohmann::json& settings);
    // code null: the current speech language.
    bool isLanguageSupported(const nlohmann::json& code = nullptr) const;
    const std::string& getCurrentLanguage() const { return m_language; }
    bool speak(const nlohmann::json& text, Completion completion = {});
    void stopSpeaking();
    // The module starts no timers: these have nothing to cancel.
    void destroy() {}
    void cancelTimer() {}

    bool enabled() const { return m_enabled; }
    const std::vector<std::string>& languages() const { return m_languages; }

  private:
    void onStart(const engine::TtsStartEvent& event);

    struct Parts {
        engine::TextToSpeech* textToSpeech;
        const Locale& locale;
        bool debugEnabled;
        Logger& logger;
    };
    Parts m_ctx;
    std::string m_language;
    bool m_enabled = false;
    std::vector<std::string> m_languages;
    // The engine may answer after this wrapper is gone: its answers are guarded by this.
    engine::Lifetime m_lifetime;
};

}  // namespace foundation
