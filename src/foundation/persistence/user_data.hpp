// UserData: the player's data file, data.json in the documents directory, with
// exactly the keys rateApp, scratchMode, numLaunch and uuid, and the owner of the player's
// values under those names (plus the chooser's scroll position, which is never stored). init
// loads the content tables (through the hook it is given) and sets the defaults, then loads
// the file; the values are the file's, and save writes them back (start-up calls it on suspend
// and exit). Start-up and the screens read and write the values directly.
//
// How it fails: a missing file is written at once with the defaults. A file that exists but
// does not decode to an object is kept as data.json.bad, with a warning, and the run goes on
// with the defaults (the next save replaces data.json). A key of the wrong type (rateApp not a
// flag, scratchMode or numLaunch not a whole number of at least 1, uuid not a non-empty text)
// takes its default, with a warning. A launch count at the largest int (as a whole number)
// stays there, with a warning, rather than starting again. A failed write logs a warning and
// keeps the values.
// All lines go to channel "UserData".
#pragma once

#include <functional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/rng.hpp"
#include "engine/engine_fwd.hpp"
#include "engine/storage/base_dir.hpp"
#include "foundation/log/logger.hpp"

namespace foundation {

class UserData {
  public:
    static constexpr const char* kFile = "data.json";
    static constexpr const char* kChannel = "UserData";

    using Print = std::function<void(const std::string& line)>;

    // The storage, logger and random source must outlive the module; print takes "file remove".
    UserData(engine::Storage& storage, Logger& logger, engine::Rng& rng, Print print = {})
        : m_ctx{storage, logger, rng, std::move(print)} {}

    // Runs loadContentTables (when given), sets scratchMode 1, numLaunch 1, the scroll position
    // 0/0 and uuid (kept when already set, else new), then loads.
    void init(const std::function<void()>& loadContentTables = {});
    // Reads data.json into the values; writes the defaults when there is no file.
    void load();
    // Writes the four keys from the values; false when the write failed.
    [[nodiscard]] bool save();
    // Removes data.json; prints "file remove" when something was removed.
    void reset();

    // A random version-4 UUID in the usual text form ("xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx"),
    // from the context's random source so seeded runs are reproducible.
    static std::string newUuid(engine::Rng& rng);

    // The player's values, by the names the app gives them.
    bool rateApp = false;
    int scratchMode = 1;
    int numLaunch = 1;
    double scrollPositionX = 0, scrollPositionY = 0;
    std::string uuid;

  private:
    // True when a key was of the wrong type (each has had its line).
    [[nodiscard]] bool apply(const nlohmann::json& data);
    void keepTheLargestCount();

    struct Parts {
        engine::Storage& storage;
        Logger& logger;
        engine::Rng& rng;
        Print print;
    };
    Parts m_ctx;
};

// Copies a file that exists but is no object to "<path>.bad" (replacing an older copy), so
// nothing that overwrites the original loses the player's bytes. Warns on channel either way,
// saying whether the text decoded (to something other than an object) or not at all.
// Shared by UserData and the state store.
void keepBadFile(engine::Storage& storage, Logger& logger, const std::string& channel,
                 const std::string& fileName, const std::string& path, const std::string& bytes,
                 bool decodes);

// Copies a file whose wrong-typed keys are about to be saved over with their defaults to
// "<path>.bad", so what the player had is there to put right. The keys have had their lines;
// only a copy that cannot be made adds one.
void keepCopyBeforeRewrite(engine::Storage& storage, Logger& logger, const std::string& channel,
                           const std::string& fileName, const std::string& path, const std::string& bytes);

}  // namespace foundation
