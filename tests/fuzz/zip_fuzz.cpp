// A downloaded archive unpacked into a folder: all or nothing, never outside the folder, never
// more than the limits, whatever the bytes.
#include "engine/storage/zip_archive.hpp"

#include "fuzz_world.hpp"

namespace {

// Bytes below a folder, files only.
std::uintmax_t bytesBelow(const std::filesystem::path& folder) {
    std::uintmax_t total = 0;
    // The error_code overloads report a failure here instead of throwing; an error while walking
    // ends the loop and the sum so far is returned.
    std::error_code ec;
    for (std::filesystem::recursive_directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec))
        if (it->is_regular_file(ec)) total += it->file_size(ec);
    return total;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& w = fuzzing::World::get();
    const auto archive = w.root() / "pack.zip";
    const auto folder = w.root() / "unpacked";
    // The same paths serve each input, so the folder is emptied first; leftovers of an earlier
    // archive would upset the byte counts below.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // Four bytes under a reserved name: they show that an archive entry called data.json cannot
    // replace the file, and they are the 4 in both size checks.
    fuzzing::put(folder / "data.json", "kept");
    fuzzing::put(archive, fuzzing::text(data, size));
    const engine::ZipLimits limits{
        .maxTotalBytes = 1 << 20, .maxEntries = 64, .reservedNames = {"data.json"}};
    std::string error;
    const bool ok = engine::unzipInto(archive, folder, limits, &error);
    if (!ok && error.empty()) fuzzing::broken("a refusal without a reason");
    if (fuzzing::slurp(folder / "data.json") != "kept") fuzzing::broken("a kept file was replaced");
    // After a refusal just the four bytes of data.json may remain; a single byte from a
    // half-unpacked entry makes the sum differ.
    if (!ok && bytesBelow(folder) != 4) fuzzing::broken("a refused archive left something behind");
    if (bytesBelow(folder) > limits.maxTotalBytes + 4) fuzzing::broken("more unpacked than the limit");
    // This path is beside the target folder, where an entry named ../escaped would land.
    if (std::filesystem::exists(w.root() / "escaped")) fuzzing::broken("an entry got out of the folder");
    return 0;
}
