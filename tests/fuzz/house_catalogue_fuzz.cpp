// The house-ad catalogue as it comes from the host: a catalogue or the reason there is none.
#include "ads/house_catalogue.hpp"

#include "fuzz_world.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto read = ads::parseHouseCatalogue(fuzzing::text(data, size));
    if (!read.catalogue && read.error.empty()) fuzzing::broken("no catalogue and no reason");
    return 0;
}
