// The numbered string table: texts addressed by a whole-number id (the rating prompt, notices,
// the consent prompt, settings labels, pack names ...), one text per language code. The data
// lives in lib/TranslationConfig.json, grouped in named sections; the table turns it into
// `strings` (id -> language code -> text) and chooses its language once, from the device's
// locale identifier against a fixed list of codes.
//
// The table owns its copy of the data; the logger must outlive it. Nothing throws: an
// unreadable data file gives one log line and an empty table, and every lookup then falls back
// (a missing text in the language gives the "en" text with a warning; no text at all gives
// nothing).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/engine_fwd.hpp"
#include "engine/storage/base_dir.hpp"
#include "foundation/log/logger.hpp"

namespace ui {

class Translation {
  public:
    // The data file in the resource tree.
    static constexpr const char* kConfigFile = "lib/TranslationConfig.json";
    // The language codes the table knows, in the order they are tried.
    static const std::vector<std::string>& languageCodes();
    // The id under which the whole pack-name section is kept.
    static constexpr int kPacksId = 100;

    // config: the data (section -> field -> language code -> text); anything that is not an
    // object counts as empty. localeIdentifier: the device's, such as "sv_SE".
    // supportedAudioLocales: the languages with recorded voices, as known at load.
    Translation(foundation::Logger& logger, const nlohmann::json& config, std::string_view localeIdentifier,
                std::vector<std::string> supportedAudioLocales = {});

    // Reads the data file from the resource tree; a missing or broken file gives an empty table
    // and one warning on the channel "Localization".
    static Translation load(const engine::Storage& storage, foundation::Logger& logger,
                            std::string_view localeIdentifier,
                            std::vector<std::string> supportedAudioLocales = {});

    // The code for a locale identifier: the code whose first two letters equal the lower-cased
    // identifier's, when the code has just two letters or equals the whole identifier; else "en".
    static std::string chooseLanguage(std::string_view localeIdentifier);

    // The text under id in language (the chosen code when absent). A missing text warns and
    // gives the "en" text instead; nothing when there is no "en" text either.
    std::optional<std::string> getString(int id,
                                         std::optional<std::string_view> language = std::nullopt) const;

    // The display name of a pack in language (the chosen code when absent): "???" for a pack the
    // table lacks; otherwise the "en" name, or the pack id itself, when the language has none.
    std::string getStringFromPackage(std::string_view pack,
                                     std::optional<std::string_view> language = std::nullopt) const;

    const std::string& currentLocaleShort() const { return m_currentLocaleShort; }
    const std::vector<std::string>& supportedAudioLocales() const { return m_supportedAudioLocales; }
    // The chosen code when it has recorded voices, else "en".
    std::string getDefaultAudioLocale() const;

    // id -> language code -> text.
    const std::map<int, nlohmann::json>& strings() const { return m_strings; }

  private:
    // The matching code, or nothing when no code matches.
    static std::optional<std::string> matchLanguage(std::string_view localeIdentifier);
    void buildStrings(const nlohmann::json& config);

    foundation::Logger& m_logger;
    std::map<int, nlohmann::json> m_strings;
    std::string m_currentLocaleShort;
    std::vector<std::string> m_supportedAudioLocales;
};

}  // namespace ui
