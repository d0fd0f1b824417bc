// Settings: the app's configuration, Classes/Config/settings.json in the resource
// tree, read once when the object is made (before the logger is configured) and never changed.
//
// The table is in one of three states:
//   Empty    the file is missing: the table is {}; every getter gives nothing for its key. One
//            error line on channel "Settings" names the file (a packaging fault worth seeing).
//   Decoded  the file decoded to a value: getters give their key, nothing when missing (a list
//            or a lone number has no keys, so every getter gives nothing).
//   Absent   the file exists but its text gives nothing (malformed, empty or null): "Couldn't parse
//   settings.json"
//            goes to the console (print), state() is null and the getters give their
//            fall-backs (getImageType "jpg", the text getters "", getSoundSettings false,
//            the others nothing).
// A key the game reads that holds the wrong kind of value (sound not a table, imageType not a
// text, ...) is dropped when the file is read, with one warning on channel "Settings", so every
// reader finds it missing and takes its default.
// "Nothing" is a null json. Getters never log, except getAdNetwork.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/engine_fwd.hpp"
#include "engine/storage/base_dir.hpp"
#include "foundation/log/logger.hpp"

namespace foundation {

class Settings {
  public:
    static constexpr const char* kFile = "Classes/Config/settings.json";
    enum class TableState { Empty, Decoded, Absent };
    using Print = std::function<void(const std::string& line)>;

    // print takes the console line of an undecodable file; empty prints to stdout.
    Settings(const engine::Storage& storage, Logger& logger, Print print = {});

    TableState tableState() const { return m_tableState; }
    bool isAbsent() const { return m_tableState == TableState::Absent; }
    // The whole table, the module's field `state`: {} when empty, null when absent.
    const nlohmann::json& state() const { return m_table; }
    const nlohmann::json& table() const { return m_table; }
    // A top-level entry, or nothing (also when the table is absent).
    const nlohmann::json& get(const std::string& key) const;

    // The sound section when it holds a value (neither nothing nor false); nullopt otherwise.
    std::optional<nlohmann::json> getSoundSettings() const;
    // The sound section, or nothing.
    const nlohmann::json& soundSection() const { return get("sound"); }
    nlohmann::json getMusicArray() const;
    nlohmann::json showSplashImage() const;
    nlohmann::json getAdConfiguration() const;
    nlohmann::json getAnalyticsSettings() const;
    // imageType; nothing when missing; "jpg" when the table is absent.
    nlohmann::json getImageType() const;
    // The adNetwork entry for the country, else its default entry; logs each step at LOG as a
    // one-argument call. Nothing without an adNetwork section or a table.
    nlohmann::json getAdNetwork(const std::string& country, Logger& logger) const;
    nlohmann::json getButtonSettings() const;
    nlohmann::json getFlurryKey() const;
    nlohmann::json getPackageName() const;
    nlohmann::json getObjectsDir() const;
    nlohmann::json getLevels() const;
    nlohmann::json getFrontTiles() const;
    // appLinkItunes, or "" when missing or absent.
    nlohmann::json getItunesAppLink() const;
    // "test" and "production" give their key or ""; any other kind nothing; "" when absent.
    nlohmann::json getGoogleAnalyticsIdentifier(const std::string& kind) const;

  private:
    // The key, or nothing when missing; the fall-back when the table is absent.
    nlohmann::json keyOr(const char* key, const nlohmann::json& whenAbsent) const;

    nlohmann::json m_table = nlohmann::json::object();
    TableState m_tableState = TableState::Empty;
};

}  // namespace foundation
