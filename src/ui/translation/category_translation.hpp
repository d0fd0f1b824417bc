// The category translations: texts addressed by a category and a key, read once from
// lib/translation/translations.json in the resource tree. Loading chooses the current language
// from the context's localeLanguage and the languages the file covers completely; outside debug
// mode a language the file does not cover resets the context's locale to "en" / "en-US", so the
// rest of the app speaks English too. The font module is told the language in use.
//
// The module keeps the loaded file for the whole run; the storage, logger, random source and
// locale it is given must outlive it. Nothing
// throws: an unreadable file gives one log line and an empty table (no language is then
// supported), and translate answers "" for whatever it cannot find.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/rng.hpp"
#include "engine/engine_fwd.hpp"
#include "engine/storage/base_dir.hpp"
#include "foundation/config/device_info.hpp"
#include "foundation/log/logger.hpp"

namespace ui {

class CategoryTranslation {
  public:
    static constexpr const char* kFile = "lib/translation/translations.json";
    static constexpr const char* kFallbackLanguage = "en";

    // Told the language once it is chosen; start-up's default tells the font module.
    using LanguageHook = std::function<void(const std::string& language)>;

    // locale is the app's, which a language the file does not cover turns to English outside
    // debug mode.
    CategoryTranslation(const engine::Storage& storage, foundation::Logger& logger, engine::Rng& rng,
                        foundation::Locale& locale, bool debugEnabled, LanguageHook onLanguage = {});

    // Reads the file and chooses the language. Meant to run once, at start-up.
    void load();
    // Takes the file's content as it stands (what load reads); a field of the wrong kind counts
    // as empty, with one log line.
    void setTable(const nlohmann::json& table);

    // Listed in supported_languages and a text under the language for every key of every
    // category.
    bool isLanguageSupported(std::string_view language) const;
    // Chooses the current language; may reset the context's locale (see the top of this file).
    void setCurrentLanguage();

    // The text for category and key in the current language: nothing without a category, ""
    // when the category, the key or its text is missing. A list of texts gives one of them,
    // drawn anew at each call.
    std::optional<std::string> translate(std::optional<std::string_view> category,
                                         std::optional<std::string_view> key);

    // Nothing until the language has been chosen.
    const std::optional<std::string>& currentLanguage() const { return m_currentLanguage; }
    const nlohmann::json& categories() const { return m_categories; }
    const nlohmann::json& supportedLanguages() const { return m_supportedLanguages; }

  private:
    struct Parts {
        const engine::Storage& storage;
        foundation::Logger& logger;
        engine::Rng& rng;
        foundation::Locale& locale;
        bool debugEnabled;
    };
    Parts m_ctx;
    LanguageHook m_onLanguage;
    nlohmann::json m_categories = nlohmann::json::object();
    nlohmann::json m_supportedLanguages = nlohmann::json::array();
    std::optional<std::string> m_currentLanguage;
};

}  // namespace ui
