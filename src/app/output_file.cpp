/*
 * Writes one output file in a fixed order: the target is checked, its folder made, and the bytes
 * handed to the atomic writer, with a warning when the target is refused or the write fails.
 */
#include "app/output_file.hpp"

#include <system_error>

#include "engine/storage/storage.hpp"
#include "foundation/log/logger.hpp"

namespace app {

bool mayWriteOutput(foundation::Logger& logger, const std::filesystem::path& file, const std::string& what) {
    std::error_code ec;
    // symlink_status: a link is replaced by the rename, never written through, as a new name is.
    const auto status = std::filesystem::symlink_status(file, ec);
    // A status that cannot be read is let through like a new name, and the write itself then
    // reports any failure.
    if (ec || !std::filesystem::exists(status) || std::filesystem::is_regular_file(status) ||
        std::filesystem::is_symlink(status))
        return true;
    logger.warning("main", "cannot write " + what + " to " + file.string() + ": it is not a regular file");
    return false;
}

bool writeOutputFile(const engine::Storage& storage, foundation::Logger& logger,
                     const std::filesystem::path& file, std::string_view bytes, const std::string& what) {
    if (!mayWriteOutput(logger, file, what)) return false;
    std::error_code ec;
    // The error code is not looked at: without its folder the write below fails and logs the line.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (!storage.writeFileAtomic(file, bytes)) {
        logger.warning("main", "cannot write " + what + " to ", file.string());
        return false;
    }
    return true;
}

}  // namespace app
