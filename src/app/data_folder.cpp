#include "app/data_folder.hpp"

#include "engine/storage/storage.hpp"

namespace app {

namespace {
const char* kAppFolder = "scratch-game";
}

std::optional<DataFolder> openDataFolder(const RunOptions& options, const engine::Log& log,
                                         std::string* error) {
    auto dirs = options.dataDir ? engine::StorageDirs::forDataDir(options.resources, *options.dataDir)
                                : engine::StorageDirs::forUser(options.resources, kAppFolder);
    auto storage = std::make_unique<engine::Storage>(dirs, log);
    const bool dirsMade = storage->ensureDirs();
    // One run at a time on a player's files: two runs each read the launch count, add one and
    // write it back, and one of them is lost. A second run stops instead of running with its
    // saves off: a game that looks normal but forgets everything played in it loses the
    // player's progress without a word, while a refusal to start is seen at once, and the
    // usual cause (a second click on the icon) needs no second window. A lock that cannot be
    // taken at all (a folder or a dangling link in its place, a read-only folder) stops it
    // the same way: running on would let two runs share the files.
    const auto folder = options.dataDir ? *options.dataDir : dirs.documents.parent_path();
    engine::FolderLockFailure failure;
    auto lock = engine::lockFolder(folder, &failure);
    if (!lock) {
        if (error)
            *error = failure.kind == engine::FolderLockFailure::Kind::Held
                         ? "the data folder " + folder.string() + " is in use by another run of the game"
                         : failure.message + "; the game runs only with its data folder locked";
        return std::nullopt;
    }
    // Only with the lock held: another run's temporary file is still on its way to its rename.
    storage->removeStaleTempFiles();
    return DataFolder{std::move(storage), std::move(*lock), dirsMade};
}

}  // namespace app
