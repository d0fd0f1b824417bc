#include "foundation/config/app_settings.hpp"

namespace foundation {

namespace {
const nlohmann::json kNull;

bool isText(const nlohmann::json& v) {
    return v.is_string();
}

// A package name is one text, or one text per store platform.
bool isPackageName(const nlohmann::json& v) {
    if (v.is_string()) return true;
    if (!v.is_object()) return false;
    for (const auto& entry : v)
        if (!entry.is_string()) return false;
    return true;
}

// What the game reads from the keys it knows, and how the line names it; nothing for the others.
const char* expectedKind(const std::string& key, const nlohmann::json& v) {
    if (key == "packageName") return isPackageName(v) ? nullptr : "a text or a table of texts";
    if (key == "kids_game") return v.is_boolean() ? nullptr : "a flag";
    if (key == "itunes_id" || key == "type") return isText(v) ? nullptr : "a text";
    return nullptr;
}
}  // namespace

void AppSettings::init(const nlohmann::json& settings) {
    m_logger.log("Init app");
    if (settings.is_null()) return;
    m_logger.log("app", settings);
    const nlohmann::json& source =
        settings.is_object() && settings.contains("app") ? settings["app"] : settings;
    if (!source.is_object()) return;
    for (auto it = source.begin(); it != source.end(); ++it) {
        // A key of the wrong kind is skipped, so the value before it (or none) stays in force.
        if (const char* expected = it->is_null() ? nullptr : expectedKind(it.key(), it.value())) {
            m_logger.warning("app",
                             "app settings: " + it.key() + " is not " + expected + "; using the default");
            continue;
        }
        m_table[it.key()] = it.value();
    }
}

const nlohmann::json& AppSettings::get(const std::string& key) const {
    auto it = m_table.find(key);
    return it == m_table.end() ? kNull : *it;
}

}  // namespace foundation
