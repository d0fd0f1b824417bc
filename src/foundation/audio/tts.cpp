/*
 * Decides from settings and locale whether speech is on, starts the speech engine and hands it
 * texts in the locale's language. init comes first, because it sets the language that speak and
 * isLanguageSupported use; onStart then brings the engine's languages or, on an error, turns
 * speech off. The enabled flag governs isLanguageSupported, while speak does not test it.
 */
#include "foundation/audio/tts.hpp"

#include <algorithm>

namespace foundation {

namespace {

// The languages a debug run starts with, before the engine answers.
const std::vector<std::string> kDebugLanguages{"sv-SV", "sv-SE", "it-IT", "ja-JP", "tr-TR",
                                               "es-ES", "pt-BR", "ru-RU", "de-DE", "fr-FR"};

nlohmann::json eventJson(const engine::TtsStartEvent& e) {
    nlohmann::json j = {{"isError", e.isError}};
    if (e.isError) j["errorMessage"] = e.errorMessage;
    return j;
}

}  // namespace

Tts::Tts(engine::TextToSpeech* textToSpeech, const Locale& locale, bool debugEnabled, Logger& logger)
    : m_ctx{textToSpeech, locale, debugEnabled, logger} {}
Tts::~Tts() = default;

void Tts::init(const nlohmann::json& settings) {
    m_language = m_ctx.locale.localeLanguageAndCountry;
    m_enabled = false;
    if (settings.is_object() && settings.value("enableTTS", nlohmann::json()) == true) {
        // value returns a new object, which the const reference keeps alive to the end of the
        // block.
        const auto& recorded = settings.value("recordedVoiceLanguages", nlohmann::json());
        bool hasRecorded = recorded.is_array() && std::find(recorded.begin(), recorded.end(),
                                                            nlohmann::json(m_language)) != recorded.end();
        // A recorded voice takes precedence: with "de-DE" as the language and in the list, speech
        // stays off.
        m_enabled = !hasRecorded;
    }
    // Overrides the settings' decision, so it must come after it. A missing engine still turns
    // speech off below.
    if (m_ctx.debugEnabled) {
        m_enabled = true;
        m_languages = kDebugLanguages;
    }
    if (!m_enabled) return;
    if (!m_ctx.textToSpeech) {
        m_ctx.logger.error(kChannel, "no speech engine: speech stays off");
        m_enabled = false;
        return;
    }
    // Until the engine answers, m_enabled is already true but the language list is not yet the
    // engine's own.
    m_ctx.textToSpeech->start(
        m_lifetime.token().guard([this](const engine::TtsStartEvent& e) { onStart(e); }));
}

void Tts::onStart(const engine::TtsStartEvent& e) {
    Logger& log = m_ctx.logger;
    log.log(kChannel, eventJson(e));
    if (e.isError) {
        m_enabled = false;
        return;
    }
    m_languages = e.languages;
    nlohmann::json voices = nlohmann::json::array();
    for (const auto& v : e.voices)
        voices.push_back({{"name", v.name}, {"language", v.language}, {"id", v.identifier}});
    log.debug(kChannel, voices);
    log.debug(kChannel, "TTS engines: (default engine " + e.defaultEngine + ")", nlohmann::json(e.engines));
}

// A code that is not a string, null included, asks about the current language.
bool Tts::isLanguageSupported(const nlohmann::json& code) const {
    std::string c = code.is_string() ? code.get<std::string>() : m_language;
    return m_enabled && std::find(m_languages.begin(), m_languages.end(), c) != m_languages.end();
}

// Always returns true, so only the completion tells how it went: null at once for an empty text or
// no engine, otherwise the engine's event. The text doubles as the request's id.
bool Tts::speak(const nlohmann::json& text, Completion completion) {
    m_ctx.logger.log(kChannel, "speak " + textOf(text) + " / " + (completion ? "function" : "nil"));
    bool empty = text.is_null() || (text.is_string() && text.get<std::string>().empty());
    std::string said = text.is_string() ? text.get<std::string>()
                       : text.is_null() ? std::string()
                                        : textOf(text);
    if (empty && completion) {
        completion(nullptr);
        // Called once: the engine gets the empty text without it.
        completion = {};
    }
    if (!m_ctx.textToSpeech) {
        if (completion) completion(nullptr);
        return true;
    }
    engine::SpeechRequest request{
        .text = said, .language = m_language, .pitch = 1, .rate = 1, .volume = 1, .id = said};
    if (completion)
        request.onComplete = m_lifetime.token().guard([completion](const engine::SpeechCompletion& c) {
            completion({{"id", c.id}, {"completed", c.completed}});
        });
    m_ctx.textToSpeech->speak(std::move(request));
    return true;
}

void Tts::stopSpeaking() {
    if (m_ctx.textToSpeech) m_ctx.textToSpeech->stop();
}

}  // namespace foundation
