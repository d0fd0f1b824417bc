// The player's data folder for a run: the storage over its base folders (--data-dir, or the
// user's data and cache folders), made if they are missing, and the lock that keeps it to one
// run at a time. A run that cannot take the lock stops before it reads or writes a player's
// file. With the lock held, the temporary files a killed run left are cleared.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/options.hpp"
#include "engine/engine_fwd.hpp"
#include "engine/storage/base_dir.hpp"
#include "engine/storage/folder_lock.hpp"

namespace app {

struct DataFolder {
    std::unique_ptr<engine::Storage> storage;
    engine::FolderLock lock;
    bool dirsMade = false;  // false: a base folder could not be made (for the start-up's line)
};

// Nullopt, with the one line the runner prints, when the folder cannot be locked.
[[nodiscard]] std::optional<DataFolder> openDataFolder(const RunOptions& options, const engine::Log& log,
                                                       std::string* error);

}  // namespace app
