// The first bytes of a picture, read before anything decodes it: an accepted header claims a
// size within the limits; a refusal says why.
#include "engine/storage/image_header.hpp"

#include "fuzz_world.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& w = fuzzing::World::get();
    const auto file = w.root() / "picture";
    fuzzing::put(file, fuzzing::text(data, size));
    std::string error;
    const auto header = engine::readImageHeader(file, &error);
    if (!header) {
        if (error.empty()) fuzzing::broken("a refusal without a reason");
        return 0;
    }
    if (header->width < 1 || header->height < 1 || header->width > engine::ImageLimits::kMaxSide ||
        header->height > engine::ImageLimits::kMaxSide ||
        header->width * header->height > engine::ImageLimits::kMaxPixels)
        fuzzing::broken("a claimed size beyond the limits");
    return 0;
}
