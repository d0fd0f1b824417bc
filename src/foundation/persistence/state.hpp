// The key-value state store `state`. Two tables: the stored table, written whole
// to state.json in the application-support directory and read back at the next launch, and
// the run-only table (set with persist false), which lives for this run and shadows stored
// values of the same key. The store sets itself up when it is made (start-up step 8): it reads
// state.json (application support, else documents), falls back to
// lib/configuration/default_state.json with a new uuid, counts the launch, takes over the
// player's rated flag as hasRatedGame and renames the legacy keys music_active and
// sound_enabled. It saves itself on application suspend and exit.
//
// Values are shared json copies: "nothing" is null, and setting null removes the key from
// that table. How it fails (channel "state"): a state.json that exists but does not decode to
// an object is kept as state.json.bad, with a warning, and the defaults are used; a failed
// save logs a warning, returns false and keeps the tables in memory. A key the game reads that
// holds the wrong kind of value (music not a flag, uuid not a text, ...) takes that key's default
// with one line; a defaults file that gives no object gives the built-in defaults with one line.
// A launch count below 0 starts again at 1; one at the largest number stays there, with a line.
// A key the game reads that holds the wrong kind of value (music not a flag, uuid not a text)
// takes that key's default with one line; a defaults file that gives no object gives the
// built-in defaults (music and sound on) with one line. A launch count below 0 starts again at
// 1; one at the largest number stays there, with a line. Nothing here stops the app.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/listener_list.hpp"
#include "engine/core/rng.hpp"
#include "engine/engine.hpp"
#include "engine/storage/base_dir.hpp"
#include "foundation/log/logger.hpp"

namespace foundation {

class StateStore {
  public:
    static constexpr const char* kFile = "state.json";
    static constexpr const char* kDefaults = "lib/configuration/default_state.json";
    static constexpr const char* kChannel = "state";

    // Loads (initializeState) and subscribes to the engine's suspend and exit through its system
    // listeners. They, the storage, the logger and the random source (for a new uuid) must
    // outlive the store.
    StateStore(engine::ListenerList<engine::SystemListener>& systemListeners, engine::Storage& storage,
               Logger& logger, engine::Rng& rng);
    ~StateStore();
    StateStore(const StateStore&) = delete;
    StateStore& operator=(const StateStore&) = delete;

    // The run-only value when there is one, else the stored one; null when neither.
    nlohmann::json get(const std::string& key) const;
    // persist false: the run-only table; otherwise the stored table. Null removes the key.
    void set(const std::string& key, nlohmann::json value, bool persist = true);
    // True when either table holds a value for the key.
    bool has(const std::string& key) const;
    // Writes the stored table to state.json in application support; false when it failed.
    [[nodiscard]] bool save();
    // Stores the flag under the legacy key sound_enabled (the next load turns it into sound).
    void enableSound(bool flag);

    const nlohmann::json& stored() const { return m_stored; }
    const nlohmann::json& runOnly() const { return m_runOnly; }

  private:
    void initializeState();
    // state.json of one directory as an object, or nullopt (a bad file is kept as .bad).
    [[nodiscard]] std::optional<nlohmann::json> readSaved(engine::BaseDir baseDir);
    void takeOverLegacyRating();
    void migrateLegacyKeys();
    // lib/configuration/default_state.json, or the built-in defaults (music and sound on) with
    // one line when it is missing or is no object.
    nlohmann::json readDefaults();
    // True when a key was of the wrong kind (each has had its line).
    [[nodiscard]] bool dropWrongTypes();
    // An older documents/state.json that cannot be read at all is renamed to .bad, so the
    // fresh file saved to application support does not hide it for ever.
    void keepUnreadableOlderCopy();

    // The parts of the app context the store uses.
    struct Parts {
        engine::Storage& storage;
        Logger& logger;
        engine::Rng& rng;
    };
    Parts m_ctx;
    nlohmann::json m_stored = nlohmann::json::object();
    // The file m_stored was read from, as it was, for a copy before wrong kinds are saved over.
    std::string m_savedPath, m_savedText;
    nlohmann::json m_runOnly = nlohmann::json::object();
    engine::Subscription m_systemListener;
};

}  // namespace foundation
