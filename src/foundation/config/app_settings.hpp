// The app settings table: a flat table that init fills from settings.json's "app" section
// and later from Classes/Config/app.json; a later init overwrites keys of the same name. A key
// the game reads (packageName, kids_game, itunes_id, type) of the wrong kind is skipped with one
// warning on channel "app", and the value before it stays.
#pragma once

#include <nlohmann/json.hpp>

#include "foundation/log/logger.hpp"

namespace foundation {

class AppSettings {
  public:
    explicit AppSettings(Logger& logger) : m_logger(logger) {}

    // A missing table changes nothing. A table with an "app" entry contributes that entry's keys.
    void init(const nlohmann::json& settings);
    const nlohmann::json& table() const { return m_table; }
    const nlohmann::json& get(const std::string& key) const;

  private:
    Logger& m_logger;
    nlohmann::json m_table = nlohmann::json::object();
};

}  // namespace foundation
