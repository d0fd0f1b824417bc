#include "foundation/audio/speech.hpp"

#include <algorithm>

namespace foundation {

Speech::Speech(engine::TextToSpeech* textToSpeech, std::string interfaceLanguage, Logger& logger)
    : m_ctx{textToSpeech, logger}, m_uiLanguage(std::move(interfaceLanguage)) {}
Speech::~Speech() = default;

void Speech::init() {
    if (m_ready || m_starting) return;
    if (!m_ctx.textToSpeech) {
        m_failed = true;
        m_ctx.logger.error(kChannel, "no speech engine");
        return;
    }
    m_starting = true;
    m_ctx.textToSpeech->start(m_lifetime.token().guard([this](const engine::TtsStartEvent& e) {
        m_starting = false;
        if (e.isError) {
            m_failed = true;
            m_ready = false;
            m_ctx.logger.error(kChannel, "speech engine failed: " + e.errorMessage);
            return;
        }
        m_failed = false;
        m_languages = e.languages;
        m_ready = true;
    }));
}

void Speech::speak(const nlohmann::json& text, bool interrupt) {
    if (!text.is_string()) {
        // Refused: there is nothing sensible to say for a table or a number.
        m_ctx.logger.error(kChannel, "Can not speak something that is not a string");
        return;
    }
    if (!m_ready || !m_ctx.textToSpeech) {
        m_ctx.logger.error(kChannel, "Not ready to speak");
        return;
    }
    auto& engine = *m_ctx.textToSpeech;
    if (engine.isSpeaking()) {
        if (!interrupt) {
            m_waiting.push_back(text.get<std::string>());
            return;
        }
        engine.stop();
        m_waiting.clear();
    }
    say(text.get<std::string>());
}

void Speech::say(const std::string& text) {
    bool known = std::find(m_languages.begin(), m_languages.end(), m_uiLanguage) != m_languages.end();
    engine::SpeechRequest request{.text = text, .language = known ? m_uiLanguage : std::string(), .id = text};
    request.onComplete = m_lifetime.token().guard([this](const engine::SpeechCompletion&) { onDone(); });
    m_ctx.textToSpeech->speak(std::move(request));
}

void Speech::onDone() {
    // A text stopped by an interruption also ends here while its successor is being said:
    // the successor's own end takes the next waiting text, so the order holds.
    if (m_waiting.empty() || !m_ctx.textToSpeech || m_ctx.textToSpeech->isSpeaking()) return;
    std::string next = std::move(m_waiting.front());
    m_waiting.pop_front();
    say(next);
}

void Speech::stopSpeaking() {
    // The waiting texts go too: otherwise the stopped text's end would start the next one.
    m_waiting.clear();
    if (m_ctx.textToSpeech) m_ctx.textToSpeech->stop();
}

}  // namespace foundation
