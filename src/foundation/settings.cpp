/*
 * Reads the configuration table once, in the constructor, and answers lookups from it. A failed
 * read or decode leaves the table null, and a decoded value that is no object becomes an empty
 * one; get answers null for a key in either case, which the other getters build on.
 */
#include "foundation/settings.hpp"

namespace foundation {

namespace {
// get returns a reference, so its null answer has to be an object that outlives the call.
const nlohmann::json kNull;
}

Settings::Settings(const engine::Storage& storage, Logger& logger) {
    auto path = storage.pathFor(kFile, engine::BaseDir::Resource);
    auto text = storage.readFile(path);
    if (!text) {
        logger.error("Settings", std::string("cannot read ") + kFile + ": the file is missing");
        return;
    }
    try {
        m_table = nlohmann::json::parse(*text);
    } catch (const nlohmann::json::exception& e) {
        logger.error("Settings", std::string("cannot decode ") + kFile + ": " + e.what());
        m_table = nullptr;
        return;
    }
    if (!m_table.is_object()) {
        logger.error("Settings", std::string(kFile) + " does not hold a table");
        m_table = nlohmann::json::object();
    }
}

const nlohmann::json& Settings::get(const std::string& key) const {
    if (!m_table.is_object()) return kNull;
    auto it = m_table.find(key);
    return it == m_table.end() ? kNull : *it;
}

bool Settings::getSoundSettings() const { return get("sound").is_object(); }

std::string Settings::getImageType() const {
    const auto& t = get("imageType");
    return t.is_string() ? t.get<std::string>() : "jpg";
}

nlohmann::json Settings::showSplashImage() const { return get("backgroundSplash"); }

nlohmann::json Settings::getMusicArray() const {
    const auto& s = get("sound");
    // The contains check must come first, since operator[] on a const json requires the key to
    // exist.
    if (s.is_object() && s.contains("music")) return s["music"];
    return get("musicArray");
}

}  // namespace foundation
