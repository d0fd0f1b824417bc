// Whole-file reads that a hostile file cannot stall or exhaust: only a regular file is read
// (a folder, a named pipe or a device is refused after opening, and opening never waits on a
// pipe), and never more than a cap chosen for the kind of file. Links are followed: the
// resource tree and files named on the command line may be links, and what a link leads to
// is checked like anything else. Storage::pathFor keeps names inside their base folder.
// Nothing throws. A missing file answers nullopt with no error (not worth a line); any other
// failure answers nullopt and one line naming the file, for the caller to log once.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace engine {

// Settings, state, data, catalogues and device profiles are a few kilobytes; this leaves
// room for a long-kept data.json while a stray 200 MB file is refused before it is read.
inline constexpr std::size_t kMaxJsonFileBytes = std::size_t{4} << 20;
// A script is a line per touch: a long recorded session fits easily.
inline constexpr std::size_t kMaxScriptFileBytes = std::size_t{16} << 20;

struct OpenedFile {
    int fd = -1;  // owned by the caller, who closes it
    std::size_t size = 0;
};

// Opens path for reading when it is a regular file of at most maxBytes. Missing: nullopt and
// an empty error.
[[nodiscard]] std::optional<OpenedFile> openRegularFile(const std::filesystem::path& path,
                                                        std::size_t maxBytes, std::string* error);

[[nodiscard]] std::optional<std::string> readRegularFile(const std::filesystem::path& path,
                                                         std::size_t maxBytes, std::string* error);

}  // namespace engine
