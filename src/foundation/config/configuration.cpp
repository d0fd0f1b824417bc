/*
 * Loads JSON files into a map by subject, which lookups then read without touching storage, so
 * changed files show only after another init.
 */
#include "foundation/config/configuration.hpp"

#include "engine/storage/json_reader.hpp"
#include "engine/storage/storage.hpp"

namespace foundation {

namespace {
// Gives table something lasting to refer to when a subject has no entry.
const nlohmann::json kNull;
}

const std::vector<std::string>& Configuration::subjects() {
    static const std::vector<std::string> list = {"ads",   "analytics", "app",   "fonts",
                                                  "image", "particles", "sound", "onesignal"};
    return list;
}

Configuration::Configuration(const engine::Storage& storage, Logger& logger)
    : m_storage(storage), m_logger(logger) {
    init();
}

void Configuration::init() {
    // Drops tables whose files have since gone; references that table returned earlier are invalid
    // from here.
    m_tables.clear();
    for (const auto& subject : subjects()) {
        auto text = m_storage.readFile(
            m_storage.pathFor("configuration/" + subject + "Config.json", engine::BaseDir::Resource));
        if (!text) continue;
        // Undecodable text becomes null and is skipped like a literal null, so get can take a null
        // table as absent.
        nlohmann::json j = engine::parseJson(*text).value_or(nlohmann::json());
        if (!j.is_discarded() && !j.is_null()) m_tables[subject] = std::move(j);
    }
}

const nlohmann::json& Configuration::table(const std::string& subject) const {
    auto it = m_tables.find(subject);
    return it == m_tables.end() ? kNull : it->second;
}

nlohmann::json Configuration::get(const std::string& subject, const std::string& key) const {
    const auto& t = table(subject);
    if (t.is_null()) {
        m_logger.error(kChannel, "File " + subject + ".json doesn't exist");
        return nullptr;
    }
    // A table that is an array or plain value has no keys, so this gives null without an error.
    if (!t.is_object()) return nullptr;
    auto it = t.find(key);
    return it == t.end() ? nlohmann::json() : *it;
}

}  // namespace foundation
