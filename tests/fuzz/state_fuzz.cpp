// The state store's state.json as start-up reads it: the stored table is an object with a
// launch count, loading never rewrites the file, and one that is no object is kept as .bad.
#include "foundation/persistence/state.hpp"

#include "engine/storage/json_reader.hpp"
#include "fuzz_world.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& w = fuzzing::World::get();
    const std::string bytes = fuzzing::text(data, size);
    const auto file = w.support() / foundation::StateStore::kFile;
    const auto bad = file.string() + ".bad";
    std::filesystem::remove(bad);
    fuzzing::put(file, bytes);
    foundation::StateStore store(w.engine().systemListeners(), w.storage(), w.logger(), w.rng());
    const nlohmann::json& stored = store.stored();
    if (!stored.is_object()) fuzzing::broken("the stored state is no object");
    const auto launches = stored.find("numLaunch");
    if (launches == stored.end() || !launches->is_number_integer() || *launches < 1)
        fuzzing::broken("no launch count");
    if (fuzzing::slurp(file) != bytes) fuzzing::broken("loading rewrote state.json");
    const auto value = engine::parseJson(bytes);
    if ((!value || !value->is_object()) && fuzzing::slurp(bad) != bytes)
        fuzzing::broken("a file that is no object was not kept as .bad");
    return 0;
}
