// The app's configuration, Classes/Config/settings.json, read once. Its table is in one of
// three states: decoded, empty (the file decoded to nothing useful) or absent (missing or
// undecodable: one error line says which file and why). Every getter degrades to its
// fall-back when its section is missing.
#pragma once

#include <nlohmann/json.hpp>

#include "engine/storage/storage.hpp"
#include "foundation/logger.hpp"

namespace foundation {

class Settings {
public:
    static constexpr const char* kFile = "Classes/Config/settings.json";

    Settings(const engine::Storage& storage, Logger& logger);

    // The whole table; null when absent.
    const nlohmann::json& table() const { return m_table; }
    bool isAbsent() const { return m_table.is_null(); }
    // A top-level entry, or null.
    const nlohmann::json& get(const std::string& key) const;

    // True when there is a sound section.
    bool getSoundSettings() const;
    const nlohmann::json& soundSection() const { return get("sound"); }
    const nlohmann::json& getAdConfiguration() const { return get("adConfiguration"); }
    std::string getImageType() const;
    nlohmann::json showSplashImage() const;
    nlohmann::json getMusicArray() const;

private:
    nlohmann::json m_table;
};

}  // namespace foundation
