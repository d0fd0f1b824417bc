// UserData: the player's data file, data.json in the documents directory, with
// exactly the keys rateApp, scratchMode, numLaunch and uuid. init publishes the content tables
// (through ctx.loadContentTables) and the defaults into the context, then loads the file; the
// context's values are the file's, and save writes them back (start-up calls it on suspend
// and exit).
//
// How it fails: a missing file is written at once with the defaults. A file that exists but
// does not decode to an object is kept as data.json.bad, with a warning, and the run goes on
// with the defaults (the next save replaces data.json). A key of the wrong type (rateApp not a
// flag, scratchMode or numLaunch not a whole number of at least 1, uuid not a non-empty text)
// takes its default, with a warning. A failed write logs a warning and keeps the values.
// All lines go to channel "UserData".
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/rng.hpp"

namespace foundation {

struct AppContext;

class UserData {
  public:
    static constexpr const char* kFile = "data.json";
    static constexpr const char* kChannel = "UserData";

    explicit UserData(AppContext& ctx) : m_ctx(ctx) {}

    // Publishes the content tables, sets scratchMode 1, numLaunch 1, the scroll position 0/0
    // and uuid (kept when already set, else new), then loads.
    void init();
    // Reads data.json into the context; writes the defaults when there is no file.
    void load();
    // Writes the four keys from the context; false when the write failed.
    bool save();
    // Removes data.json; prints "file remove" when something was removed.
    void reset();

    // A random version-4 UUID in the usual text form ("xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx"),
    // from the context's random source so seeded runs are reproducible.
    static std::string newUuid(engine::Rng& rng);

  private:
    void apply(const nlohmann::json& data);

    AppContext& m_ctx;
};

// Copies a file that exists but does not decode to "<path>.bad" (replacing an older copy), so
// nothing that overwrites the original loses the player's bytes. Warns on channel either way.
// Shared by UserData and the state store.
void keepBadFile(AppContext& ctx, const std::string& channel, const std::string& fileName,
                 const std::string& path, const std::string& bytes);

}  // namespace foundation
