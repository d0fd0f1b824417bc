/*
 * Checks a loaded JSON table, picks one language that it covers in full and looks texts up by
 * category and key. load reads the file, hands it to setTable and then runs setCurrentLanguage,
 * which needs the table in place because it tests the locale against it. translate reads the
 * stored categories and language and changes neither. textsOf decides what counts as a text both
 * for the coverage test and for the lookup, so the two agree.
 */
#include "ui/translation/category_translation.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/storage/json_file.hpp"

namespace ui {

namespace {

using nlohmann::json;

const char* kChannel = "translation";

// For log lines only: a missing value prints as "nil" and so differs from an empty text.
std::string orNil(std::optional<std::string_view> text) {
    return text ? std::string(*text) : std::string("nil");
}

// The texts a key holds for one language: one text, or the texts of a list. Anything else (a
// missing entry, false, a number, an empty list) holds none.
std::vector<const std::string*> textsOf(const json& entry, std::string_view language) {
    // The pointers lead into the entry itself, so they hold only while the table they came from is
    // unchanged.
    std::vector<const std::string*> texts;
    if (!entry.is_object()) return texts;
    auto it = entry.find(language);
    if (it == entry.end()) return texts;
    if (it->is_string()) {
        texts.push_back(it->get_ptr<const std::string*>());
    } else if (it->is_array()) {
        // Items that are not texts are left out: a list of "a", 3 and "b" gives two texts.
        for (const json& item : *it)
            if (item.is_string()) texts.push_back(item.get_ptr<const std::string*>());
    }
    return texts;
}

}  // namespace

CategoryTranslation::CategoryTranslation(const engine::Storage& storage, foundation::Logger& logger,
                                         engine::Rng& rng, foundation::Locale& locale, bool debugEnabled,
                                         LanguageHook onLanguage)
    : m_ctx{storage, logger, rng, locale, debugEnabled}, m_onLanguage(std::move(onLanguage)) {}

void CategoryTranslation::load() {
    std::optional<json> table = engine::readJson(m_ctx.storage, kFile, engine::BaseDir::Resource);
    if (!table) {
        // On a device the log shows warnings and errors only, and a game without its
        // translations is worth seeing there.
        m_ctx.logger.warning(kChannel, "Could not retrieve translations");
        // An empty object passes setTable's checks, so a failed read logs just the warning above.
        setTable(json::object());
    } else {
        setTable(*table);
    }
    // Runs after a failed read too: with no language supported, the choice then falls to "en" and
    // the hook is still told.
    setCurrentLanguage();
}

void CategoryTranslation::setTable(const json& table) {
    // Both fields are emptied first, so nothing of an earlier table survives a bad new one. The
    // current language is not chosen again here; that takes a call to setCurrentLanguage.
    m_categories = json::object();
    m_supportedLanguages = json::array();
    if (!table.is_object()) {
        m_ctx.logger.warning(kChannel, "translations are not an object: no translations");
        return;
    }
    // A field that is absent stays empty without a log line; only one of the wrong kind warns.
    if (auto it = table.find("categories"); it != table.end()) {
        if (it->is_object())
            m_categories = *it;
        else
            m_ctx.logger.warning(kChannel, "categories is not an object: no translations");
    }
    if (auto it = table.find("supported_languages"); it != table.end()) {
        if (it->is_array())
            m_supportedLanguages = *it;
        else
            m_ctx.logger.warning(kChannel, "supported_languages is not a list: no language is supported");
    }
}

bool CategoryTranslation::isLanguageSupported(std::string_view language) const {
    const bool listed = std::any_of(m_supportedLanguages.begin(), m_supportedLanguages.end(),
                                    [&](const json& code) { return code.is_string() && code == language; });
    if (!listed) return false;
    // One key without a text rules the whole language out, as does a category that is not an
    // object. With no categories at all there is nothing to miss, and being listed is enough. Each
    // call walks the table until the first gap.
    for (const auto& [name, keys] : m_categories.items()) {
        if (!keys.is_object()) return false;
        for (const auto& [key, entry] : keys.items())
            if (textsOf(entry, language).empty()) return false;
    }
    return true;
}

void CategoryTranslation::setCurrentLanguage() {
    if (m_ctx.debugEnabled) {
        // The simulator keeps the device's locale, so a half-done language can still be tried out
        // with English texts in the places it misses.
        m_ctx.logger.log(kChannel, "DEBUG MODE: Setting current language to " + m_ctx.locale.localeLanguage);
        m_currentLanguage = isLanguageSupported(m_ctx.locale.localeLanguage) ? m_ctx.locale.localeLanguage
                                                                             : kFallbackLanguage;
    } else if (isLanguageSupported(m_ctx.locale.localeLanguage)) {
        m_currentLanguage = m_ctx.locale.localeLanguage;
    } else {
        // If the locale is "pl" and one key lacks a Polish text, the shared locale itself becomes
        // "en" and "en-US". The fallback is taken without testing that the table covers English.
        m_ctx.locale.localeLanguage = "en";
        m_ctx.locale.localeLanguageAndCountry = "en-US";
        m_currentLanguage = kFallbackLanguage;
    }
    // Called last, when the language is already set, and on each choice, even if the language is
    // the same as before.
    if (m_onLanguage) m_onLanguage(*m_currentLanguage);
}

std::optional<std::string> CategoryTranslation::translate(std::optional<std::string_view> category,
                                                          std::optional<std::string_view> key) {
    auto& log = m_ctx.logger;
    const std::optional<std::string_view> language =
        m_currentLanguage ? std::optional<std::string_view>(*m_currentLanguage) : std::nullopt;
    log.log(kChannel, "Trying to translate " + orNil(category) + " / " + orNil(key) + " using language " +
                          orNil(language));
    // A missing category gives nothing, while a missing key goes on and ends as "", so callers can
    // tell the two apart.
    if (!category) {
        log.log(kChannel, "translate error: category is missing");
        return std::nullopt;
    }
    // setTable keeps m_categories an object whatever it is given, so this lookup also works before
    // load and simply finds nothing.
    auto keys = m_categories.find(*category);
    if (keys == m_categories.end()) return "";

    log.log(kChannel, "category " + std::string(*category) + " text " + orNil(key));
    std::vector<const std::string*> texts;
    if (key && language && keys->is_object()) {
        if (auto entry = keys->find(*key); entry != keys->end()) texts = textsOf(*entry, *language);
    }
    if (texts.empty()) {
        log.log(kChannel, "Did not find translation for " + std::string(*category) + " / " + orNil(key));
        return "";
    }
    // For three texts the bounds are 0 and 2. A single text is taken without a draw, so it leaves
    // the random sequence where it was.
    const auto pick = texts.size() == 1 ? 0 : m_ctx.rng.range(0, static_cast<int64_t>(texts.size()) - 1);
    log.log(kChannel, "Found translation for " + std::string(*category) + " / " + orNil(key));
    return *texts[static_cast<std::size_t>(pick)];
}

}  // namespace ui
