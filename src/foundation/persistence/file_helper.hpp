// File and folder functions for the caches in the app's writable directories: the house-ad
// creatives and the daily free picture keep their files with them. Log channel "FileHelper".
//
// FileHelper refers to the storage, logger and console it is given, which must outlive it, and
// owns nothing.
// Names reach it from downloaded catalogues, so it takes only plain names: a file name is one
// path element (no "/", "\", NUL, "." or ".."), a folder is plain names joined by "/" (empty
// elements from a doubled or trailing "/" are fine), never absolute. Every resolved path must
// stay inside its base directory, symbolic links followed. A refused name is skipped with one
// warning and the call answers false / nothing. The resource tree is read-only and an empty
// folder would mean the whole base directory, so neither is created in nor cleared.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine_fwd.hpp"
#include "engine/storage/base_dir.hpp"
#include "foundation/log/logger.hpp"

namespace foundation {

class FileHelper {
  public:
    static constexpr const char* kChannel = "FileHelper";

    using Print = std::function<void(const std::string& line)>;

    // print takes the "Found file: " lines; empty prints none.
    FileHelper(const engine::Storage& storage, Logger& logger, Print print = {});

    // One path element that is not "." or "..": no "/", "\" or NUL.
    static bool isPlainName(std::string_view name);
    // Plain names joined by "/"; not absolute, no "\" or NUL, no "." or ".." element.
    static bool isPlainFolder(std::string_view folder);

    // True when folder/name (or name alone, for a missing or empty folder) is a regular file
    // that opens for reading; a folder, a named pipe or a device is not (and never blocks).
    bool fileExist(std::optional<std::string_view> folder, std::string_view name, engine::BaseDir base) const;
    // Prints "Found file: " + name for every entry of the folder and removes each one whose name
    // the keep list lacks (no list: every one). Failed removals (a folder that is not empty) are
    // skipped; a folder that cannot be entered changes nothing.
    void removeFilesFromDir(std::string_view folder, engine::BaseDir base,
                            const std::optional<std::vector<std::string>>& keep = std::nullopt) const;
    // Creates the folder unless it exists; one level only, so its parent must exist. True when
    // the folder exists afterwards.
    bool createDirectoryIfNeeded(std::string_view folder, engine::BaseDir base) const;
    // Creates root, then root/subFolder/, and gives root + "/" + subFolder + "/"; nothing when
    // either name is refused or either folder cannot be made.
    [[nodiscard]] std::optional<std::string> setupTargetDir(std::string_view root, std::string_view subFolder,
                                                            engine::BaseDir base) const;

  private:
    // The path of relative in the base directory with its links resolved (the path that was
    // checked), or nothing (with a warning naming what) when it would lie outside it.
    [[nodiscard]] std::optional<std::filesystem::path> resolve(const std::string& relative,
                                                               engine::BaseDir base, const char* what) const;

    struct Parts {
        const engine::Storage& storage;
        Logger& logger;
        Print print;
    };
    Parts m_ctx;
};

// "resource", "documents", "application support" or "temporary", for log lines.
const char* baseDirName(engine::BaseDir base);

}  // namespace foundation
