// `speech`: a text-to-speech wrapper with a waiting queue, for templates that read texts aloud;
// the running app does not load it (the runner's --say uses it). init starts the device's
// speech engine once; a text given while the engine speaks waits its turn (first in, first
// out) unless it interrupts, which silences the engine and forgets the waiting texts. Texts are
// spoken in the device's interface language when the engine has it. The engine belongs to the
// context (ctx.textToSpeech) and must outlive the module. Before the engine is ready a text is
// dropped with the error "Not ready to speak"; a text that is not a string is refused with an
// error. Log channel "speech". Nothing here throws.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/lifetime.hpp"
#include "engine/native/text_to_speech.hpp"
#include "foundation/log/logger.hpp"

namespace foundation {

class Speech {
  public:
    static constexpr const char* kChannel = "speech";

    // textToSpeech may be null (init then fails); interfaceLanguage is the device's.
    Speech(engine::TextToSpeech* textToSpeech, std::string interfaceLanguage, Logger& logger);
    ~Speech();
    Speech(const Speech&) = delete;
    Speech& operator=(const Speech&) = delete;

    void init();
    void speak(const nlohmann::json& text, bool interrupt = false);
    void stopSpeaking();

    bool ready() const { return m_ready; }
    bool failed() const { return m_failed; }
    const std::deque<std::string>& waiting() const { return m_waiting; }
    const std::string& interfaceLanguage() const { return m_uiLanguage; }

  private:
    void say(const std::string& text);
    void onDone();

    struct Parts {
        engine::TextToSpeech* textToSpeech;
        Logger& logger;
    };
    Parts m_ctx;
    std::string m_uiLanguage;
    bool m_ready = false;
    bool m_failed = false;
    bool m_starting = false;
    std::vector<std::string> m_languages;
    std::deque<std::string> m_waiting;
    // The engine may answer after this wrapper is gone: its answers are guarded by this.
    engine::Lifetime m_lifetime;
};

}  // namespace foundation
