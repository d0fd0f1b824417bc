/*
 * Turns the sectioned JSON data into a map from number to texts by language, matches the device's
 * locale to a known code, and answers lookups from the two. The constructor does both steps, so a
 * finished object has its language and its strings, and the lookups only read them. Sections and
 * fields are tied to their numbers by one fixed table; pack names are kept together under a number
 * of their own. Lookups share one order: the wanted language, then a warning, then English, then a
 * last resort that differs between strings and packs.
 */
#include "ui/translation/translation.hpp"

#include <algorithm>
#include <cctype>
#include <utility>

#include "engine/storage/json_file.hpp"

namespace ui {

namespace {

using nlohmann::json;

const char* kChannel = "Localization";

// Which id each field of each section is kept under.
struct Field {
    const char* section;
    const char* field;
    int id;
};

// Each id must be unique here and differ from kPacksId, since a repeated one would replace the
// texts stored before it. A number without a row, such as 26 or 74, is never filled, so asking for
// it warns and gives nothing.
constexpr Field kFields[] = {
    {"rating", "title", 1},
    {"rating", "text", 2},
    {"rating", "yes", 3},
    {"rating", "no", 4},
    {"rating", "later", 5},
    {"toast", "cancel", 20},
    {"toast", "fail", 21},
    {"toast", "notfound", 22},
    {"toast", "back", 23},
    {"toast", "config", 24},
    {"toast", "home", 25},
    {"toast", "backportrait", 27},
    {"toast", "savedToPhotos", 28},
    {"toast", "connection", 29},
    {"gate", "title", 30},
    {"alphabet", "characters", 31},
    {"numbers", "characters", 32},
    {"promo", "moregames", 40},
    {"promo", "advertisement", 41},
    {"userConsent", "header", 50},
    {"userConsent", "body", 51},
    {"userConsent", "agree", 52},
    {"userConsent", "learn", 53},
    {"userConsent", "quillmereurl", 54},
    {"userConsent", "datapolicy", 55},
    {"settings", "configuration", 70},
    {"settings", "music", 71},
    {"settings", "sound", 72},
    {"settings", "hcmode", 73},
    {"settings", "rate", 75},
    {"settings", "disable_rewards", 76},
    {"settings", "flip_delay", 77},
    {"settings", "manual", 78},
    {"settings", "seconds", 79},
    {"errorMessage", "header", 80},
    {"errorMessage", "body", 81},
    {"errorMessage", "button", 82},
    {"dlc", "downloadFailed", 90},
    {"dlc", "downloading", 91},
    {"dlc", "morePuzzles", 92},
    {"dlc", "alertTitle", 93},
    {"dlc", "alertText", 94},
};

// Works byte by byte. The unsigned char parameter matters: std::tolower is undefined for negative
// values, which a plain char can hold for bytes above 127.
std::string lowerCase(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// The text a text table holds for a language; a value that is not a text counts as none.
const std::string* textIn(const json* table, std::string_view language) {
    // Null is accepted so that callers can pass on the result of a failed search without testing
    // it. The pointer returned leads into the table and is not a copy.
    if (!table || !table->is_object()) return nullptr;
    auto it = table->find(language);
    if (it == table->end() || !it->is_string()) return nullptr;
    return it->get_ptr<const std::string*>();
}

}  // namespace

const std::vector<std::string>& Translation::languageCodes() {
    // Built once, at the first call. Two-letter codes match on their prefix alone; the two zh
    // codes need the whole identifier, so their order does not matter.
    static const std::vector<std::string> codes{"en", "ja", "es", "ko", "de", "ru", "zh_tw", "fr", "pt",
                                                "ar", "it", "nl", "tr", "da", "cs", "zh_cn", "pl", "sv"};
    return codes;
}

Translation::Translation(foundation::Logger& logger, const json& config, std::string_view localeIdentifier,
                         std::vector<std::string> supportedAudioLocales)
    : m_logger(logger), m_supportedAudioLocales(std::move(supportedAudioLocales)) {
    buildStrings(config);
    // Only a real match is worth the line; the fall-back to English is silent.
    if (std::optional<std::string> code = matchLanguage(localeIdentifier)) {
        m_currentLocaleShort = *code;
        m_logger.debug("System", "Language: " + *code);
    } else {
        m_currentLocaleShort = "en";
    }
}

Translation Translation::load(const engine::Storage& storage, foundation::Logger& logger,
                              std::string_view localeIdentifier,
                              std::vector<std::string> supportedAudioLocales) {
    std::optional<json> config = engine::readJson(storage, kConfigFile, engine::BaseDir::Resource);
    if (!config || !config->is_object()) {
        logger.warning(kChannel, std::string("could not read the string table ") + kConfigFile);
        // Gives the optional a value in the failed case too, so that reading it below is valid and
        // the table is built empty.
        config = json::object();
    }
    return Translation(logger, *config, localeIdentifier, std::move(supportedAudioLocales));
}

std::optional<std::string> Translation::matchLanguage(std::string_view localeIdentifier) {
    // "sv_SE" becomes "sv_se" with prefix "sv" and matches "sv"; "zh_TW" becomes "zh_tw" and
    // matches in full. "zh_HK", or "zh-TW" with a hyphen, matches neither zh code and gives
    // nothing. An identifier shorter than two letters yields a shorter prefix, which equals no
    // code.
    const std::string lower = lowerCase(localeIdentifier);
    const std::string prefix = lower.substr(0, 2);
    for (const std::string& code : languageCodes()) {
        if (code.substr(0, 2) == prefix && (code.size() == 2 || lower == code)) return code;
    }
    return std::nullopt;
}

std::string Translation::chooseLanguage(std::string_view localeIdentifier) {
    return matchLanguage(localeIdentifier).value_or("en");
}

void Translation::buildStrings(const json& config) {
    if (!config.is_object()) return;
    // Missing or misshapen sections and fields are skipped without a log line; the gap shows
    // later, as a warning when the id is asked for. What is stored is a copy, so config need not
    // outlive the constructor.
    for (const Field& f : kFields) {
        auto section = config.find(f.section);
        if (section == config.end() || !section->is_object()) continue;
        auto texts = section->find(f.field);
        if (texts != section->end() && texts->is_object()) m_strings[f.id] = *texts;
    }
    // This entry is one level deeper than the others: pack, then language, then text.
    // getStringFromPackage is the method that reads that shape.
    if (auto packs = config.find("packs"); packs != config.end() && packs->is_object())
        m_strings[kPacksId] = *packs;
}

std::optional<std::string> Translation::getString(int id, std::optional<std::string_view> language) const {
    const std::string_view lang = language ? *language : std::string_view(m_currentLocaleShort);
    // Searched with find because operator[] would add an entry for an unknown id, which a const
    // method cannot do.
    auto it = m_strings.find(id);
    const json* table = it == m_strings.end() ? nullptr : &it->second;
    // If id 71 has no "sv" text but has an "en" one, asking in "sv" logs the warning and returns
    // the English text. If the language was "en" to begin with, the second search repeats the
    // first and ends in nothing.
    if (const std::string* text = textIn(table, lang)) return *text;
    m_logger.warning(kChannel, "Warning: Translation not found at index: " + std::to_string(id));
    if (const std::string* text = textIn(table, "en")) return *text;
    return std::nullopt;
}

std::string Translation::getStringFromPackage(std::string_view pack,
                                              std::optional<std::string_view> language) const {
    const std::string_view lang = language ? *language : std::string_view(m_currentLocaleShort);
    auto section = m_strings.find(kPacksId);
    const json* names = nullptr;
    if (section != m_strings.end()) {
        auto it = section->second.find(pack);
        if (it != section->second.end() && it->is_object()) names = &*it;
    }
    if (!names) {
        m_logger.warning(kChannel, "Package name not found!");
        return "???";
    }
    if (const std::string* name = textIn(names, lang)) return *name;
    m_logger.warning(kChannel, "Warning: Translation not found for pack: " + std::string(pack));
    if (const std::string* name = textIn(names, "en")) return *name;
    // Reached when the pack is known but has neither a name in the language nor an English one;
    // the id at least tells packs apart.
    return std::string(pack);
}

std::string Translation::getDefaultAudioLocale() const {
    const auto& list = m_supportedAudioLocales;
    // The whole code is compared, so a list holding "zh" does not serve "zh_tw". "en" is returned
    // whether or not the list contains it, also when the list is empty.
    return std::find(list.begin(), list.end(), m_currentLocaleShort) != list.end() ? m_currentLocaleShort
                                                                                   : "en";
}

}  // namespace ui
