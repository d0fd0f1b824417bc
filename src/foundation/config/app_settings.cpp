#include "foundation/config/app_settings.hpp"

namespace foundation {

namespace {
const nlohmann::json kNull;
}

void AppSettings::init(const nlohmann::json& settings) {
    m_logger.log("Init app");
    if (settings.is_null()) return;
    m_logger.log("app", settings);
    const nlohmann::json& source = settings.is_object() && settings.contains("app") ? settings["app"] : settings;
    if (!source.is_object()) return;
    for (auto it = source.begin(); it != source.end(); ++it) m_table[it.key()] = it.value();
}

const nlohmann::json& AppSettings::get(const std::string& key) const {
    auto it = m_table.find(key);
    return it == m_table.end() ? kNull : *it;
}

}  // namespace foundation
