// A device profile file (--device FILE): an accepted profile comes back the same through its
// own JSON; a refused one says why.
#include "engine/native/device_profile.hpp"

#include <vector>

#include "fuzz_world.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& w = fuzzing::World::get();
    const auto file = w.root() / "profile.json";
    fuzzing::put(file, fuzzing::text(data, size));
    std::string error;
    std::vector<std::string> warnings;
    const auto profile = engine::DeviceProfile::load(file.string(), &error, &warnings);
    if (!profile) {
        if (error.empty()) fuzzing::broken("a refusal without a reason");
        return 0;
    }
    if (engine::DeviceProfile::fromJson(profile->toJson(), &error) != profile)
        fuzzing::broken("a profile that does not survive its own JSON");
    return 0;
}
