// The player's data file, data.json in the documents directory. init publishes the packs and
// the defaults into the context, then loads the file (a missing file is written at once).
#pragma once

#include <nlohmann/json.hpp>

namespace foundation {

struct AppContext;

class UserData {
public:
    static constexpr const char* kFile = "data.json";

    explicit UserData(AppContext& ctx) : m_ctx(ctx) {}
    void init();
    // Writes rateApp, scratchMode, numLaunch and uuid; false when the write failed.
    bool save();

private:
    AppContext& m_ctx;
};

}  // namespace foundation
