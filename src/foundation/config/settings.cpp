/*
 * Decodes the configuration text once, in the constructor, and answers later lookups from the
 * table kept there. Entries of a wrong kind are erased from the decoded value before it is moved
 * into the member, so the getters meet them as missing keys. Key lookups go through get, which
 * returns a reference into that table or to one shared null. keyOr puts a fall-back on top that
 * depends on the state of the whole table, not on whether the key is there.
 */
#include "foundation/config/settings.hpp"

#include <cstdio>
#include <string_view>

#include "engine/storage/json_reader.hpp"
#include "engine/storage/storage.hpp"

namespace foundation {

namespace {
// get returns a reference, so a missing key needs an object that outlives the call; this one
// serves them all.
const nlohmann::json kNull;

void printToStdout(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
// The keys whose kind the game relies on. A key of another kind is dropped with one line, so
// every reader (the getters, and start-up reading the table itself) finds it missing and takes
// its default; the rest of the file still counts.
enum class Kind { Table, Flag, Text };
struct TypedKey {
    const char* key;
    Kind kind;
};
// Keys not listed here, such as buttons, levels or musicArray, pass through with whatever kind the
// file gives them.
constexpr TypedKey kTypedKeys[] = {
    {"app", Kind::Table},
    {"fonts", Kind::Table},
    {"sound", Kind::Table},
    {"analytics", Kind::Table},
    {"adConfiguration", Kind::Table},
    {"adNetwork", Kind::Table},
    {"kids_game", Kind::Flag},
    {"imageType", Kind::Text},
    {"flurryKey", Kind::Text},
    {"packageName", Kind::Text},
    {"objectsDir", Kind::Text},
    {"appLinkItunes", Kind::Text},
    {"googleAnalyticsTest", Kind::Text},
    {"googleAnalyticsProduction", Kind::Text},
};

// A list or a lone number has no keys to check and is left as it is.
void dropWrongTypes(nlohmann::json& table, Logger& logger) {
    if (!table.is_object()) return;
    for (const auto& [key, kind] : kTypedKeys) {
        auto it = table.find(key);
        // A null entry already reads as missing, so it stays without a warning.
        if (it == table.end() || it->is_null()) continue;
        // A sound section of false has always meant "no sound section".
        const bool fits = kind == Kind::Table
                              ? it->is_object() || (std::string_view(key) == "sound" && *it == false)
                          : kind == Kind::Flag ? it->is_boolean()
                                               : it->is_string();
        if (fits) continue;
        const char* expected = kind == Kind::Table ? "a table" : kind == Kind::Flag ? "a flag" : "a text";
        logger.warning("Settings",
                       std::string("settings.json: ") + key + " is not " + expected + "; using the default");
        // The loop runs over kTypedKeys and not over the table, so erasing here does not disturb
        // it.
        table.erase(it);
    }
}

}  // namespace

Settings::Settings(const engine::Storage& storage, Logger& logger, Print print) {
    if (!print) print = printToStdout;
    auto text = storage.readFile(storage.pathFor(kFile, engine::BaseDir::Resource));
    if (!text) {  // missing: the empty table
        logger.error("Settings", std::string("cannot read ") + kFile + ": the file is missing");
        return;
    }
    // A text that does not decode, or decodes to null, gives nothing; any other decoded value
    // is the table, and a value that is not an object simply has none of the keys asked for.
    nlohmann::json decoded = engine::parseJson(*text).value_or(nlohmann::json());
    // The text "null" decodes without error but ends here too, because a failed decode is turned
    // into the same null.
    if (decoded.is_null()) {
        print("Couldn't parse settings.json");
        m_table = nullptr;
        m_tableState = TableState::Absent;
        return;
    }
    // This has to come before the move: once the table is in the member, nothing filters it again.
    dropWrongTypes(decoded, logger);
    m_table = std::move(decoded);
    m_tableState = TableState::Decoded;
}

const nlohmann::json& Settings::get(const std::string& key) const {
    if (!m_table.is_object()) return kNull;
    auto it = m_table.find(key);
    // Both branches are const lvalues, so no copy is made and the reference stays good as long as
    // the settings object does.
    return it == m_table.end() ? kNull : *it;
}

// A decoded file without imageType gives null here, while an absent table gives "jpg".
nlohmann::json Settings::keyOr(const char* key, const nlohmann::json& whenAbsent) const {
    return isAbsent() ? whenAbsent : get(key);
}

std::optional<nlohmann::json> Settings::getSoundSettings() const {
    const auto& s = get("sound");
    // dropWrongTypes lets a sound value of false through, so it has to be turned away here as
    // well.
    if (s.is_null() || s == false) return std::nullopt;
    return s;
}

nlohmann::json Settings::getMusicArray() const {
    return get("musicArray");
}
nlohmann::json Settings::showSplashImage() const {
    return get("showSplashImage");
}
nlohmann::json Settings::getAdConfiguration() const {
    return get("adConfiguration");
}
nlohmann::json Settings::getAnalyticsSettings() const {
    return get("analytics");
}
nlohmann::json Settings::getImageType() const {
    return keyOr("imageType", "jpg");
}
nlohmann::json Settings::getButtonSettings() const {
    return get("buttons");
}
nlohmann::json Settings::getFlurryKey() const {
    return keyOr("flurryKey", "");
}
nlohmann::json Settings::getPackageName() const {
    return keyOr("packageName", "");
}
nlohmann::json Settings::getObjectsDir() const {
    return keyOr("objectsDir", "");
}
nlohmann::json Settings::getLevels() const {
    return keyOr("levels", "");
}
nlohmann::json Settings::getFrontTiles() const {
    return keyOr("frontTiles", "");
}

// Unlike the getters built on keyOr, this gives "" for a missing key even when the table was
// decoded.
nlohmann::json Settings::getItunesAppLink() const {
    const auto& link = get("appLinkItunes");
    return link.is_null() ? nlohmann::json("") : link;
}

nlohmann::json Settings::getGoogleAnalyticsIdentifier(const std::string& kind) const {
    // The table's state is tested before the kind, so an unknown kind gives "" with an absent
    // table and null with any other.
    if (isAbsent()) return "";
    const char* key = kind == "test"         ? "googleAnalyticsTest"
                      : kind == "production" ? "googleAnalyticsProduction"
                                             : nullptr;
    if (!key) return nullptr;
    const auto& id = get(key);
    return id.is_null() ? nlohmann::json("") : id;
}

// With {"US": "a", "default": "b"}, the country "US" gives "a" and "FR" gives "b".
nlohmann::json Settings::getAdNetwork(const std::string& country, Logger& logger) const {
    if (isAbsent()) return nullptr;
    // With a single argument the whole text is the channel name, so it prints inside the brackets
    // and is judged by the global level unless a channel of exactly that name has its own.
    logger.log("getAdNetwork for country " + country);
    const auto& networks = get("adNetwork");
    if (!networks.is_object()) return nullptr;
    // A country listed with null counts as not listed and takes the default entry.
    if (auto it = networks.find(country); it != networks.end() && !it->is_null()) {
        logger.log("Ad network for " + country + " found (" + textOf(*it) + ")");
        return *it;
    }
    // json's value() throws on anything but an object, which the is_object test above rules out;
    // without a default entry the result is null.
    nlohmann::json fallback = networks.value("default", nlohmann::json());
    logger.log("Ad network for " + country + " NOT found. Defaulting to " + textOf(fallback));
    return fallback;
}

}  // namespace foundation
