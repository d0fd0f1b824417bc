// The configuration loader `configuration`: one configuration file per subject,
// configuration/<subject>Config.json in the resource tree, read by init (which the
// constructor runs once) and kept by subject. The running app does not make one: only the
// push-notification set-up would. A missing or undecodable file leaves its subject without a
// table; get on such a subject logs an error on channel "configuration" and gives nothing.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/engine_fwd.hpp"
#include "engine/storage/base_dir.hpp"
#include "foundation/log/logger.hpp"

namespace foundation {

class Configuration {
  public:
    static constexpr const char* kChannel = "configuration";

    // "ads", "analytics", "app", "fonts", "image", "particles", "sound", "onesignal".
    static const std::vector<std::string>& subjects();

    Configuration(const engine::Storage& storage, Logger& logger);

    // Reads every subject's file again.
    void init();
    // The subject's value for key (nothing when absent); nothing, with an error, when the
    // subject has no table.
    nlohmann::json get(const std::string& subject, const std::string& key) const;
    // The subject's whole table, or null.
    const nlohmann::json& table(const std::string& subject) const;

  private:
    const engine::Storage& m_storage;
    Logger& m_logger;
    std::map<std::string, nlohmann::json> m_tables;
};

}  // namespace foundation
