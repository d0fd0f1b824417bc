// The player's data file (data.json) as the game loads it at start: whatever the bytes, the
// values are usable, loading never rewrites the file, and a file that is no object is kept
// whole as data.json.bad.
#include "foundation/persistence/user_data.hpp"

#include "engine/storage/json_reader.hpp"
#include "fuzz_world.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& w = fuzzing::World::get();
    const std::string bytes = fuzzing::text(data, size);
    const auto file = w.documents() / foundation::UserData::kFile;
    const auto bad = file.string() + ".bad";
    std::filesystem::remove(bad);
    fuzzing::put(file, bytes);
    foundation::UserData userData(w.storage(), w.logger(), w.rng());
    userData.init();
    if (userData.numLaunch < 1 || userData.scratchMode < 1 || userData.uuid.empty())
        fuzzing::broken("values out of range");
    if (fuzzing::slurp(file) != bytes) fuzzing::broken("loading rewrote data.json");
    const auto value = engine::parseJson(bytes);
    if ((!value || !value->is_object()) && fuzzing::slurp(bad) != bytes)
        fuzzing::broken("a file that is no object was not kept as .bad");
    return 0;
}
