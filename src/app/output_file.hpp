// The runner's output files (screenshots, tree dumps, the audio and analytics logs): each is
// written whole through the storage's atomic writer, into a folder made for it, so a full disk
// or a killed run leaves the old file or none, never half a file. Only a regular file or a new
// name is written: a pipe, a device or a folder at the name is refused with one line (the
// atomic rename would otherwise replace it). Failures are logged on "main"; nothing throws.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {
class Storage;
}
namespace foundation {
class Logger;
}

namespace app {

// False, with one line, when something other than a regular file stands at file. what names
// the output in the line ("the tree dump").
[[nodiscard]] bool mayWriteOutput(foundation::Logger& logger, const std::filesystem::path& file,
                                  const std::string& what);

[[nodiscard]] bool writeOutputFile(const engine::Storage& storage, foundation::Logger& logger,
                                   const std::filesystem::path& file, std::string_view bytes,
                                   const std::string& what);

}  // namespace app
