// The game's files: four base directories (the read-only resource tree, documents, application
// support, temporary), whole-file reads, atomic writes and JSON files.
// Storage owns nothing but the paths; the Log it reports to must outlive it.
// Nothing here throws: a failure is logged once on channel "storage" and the call returns
// false / nullopt / empty, leaving the files as they were. A missing file is not a failure
// worth a log line: reads of it answer nullopt quietly.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/log.hpp"

namespace engine {

enum class BaseDir { Resource, Documents, ApplicationSupport, Temporary };

struct StorageDirs {
    // Answers an environment variable, or nullopt when it is unset.
    using EnvLookup = std::function<std::optional<std::string>(const char* name)>;

    std::filesystem::path resource;
    std::filesystem::path documents;
    std::filesystem::path applicationSupport;
    std::filesystem::path temporary;

    // Everything writable under one folder (--data-dir, tests): DIR/documents,
    // DIR/application-support, DIR/temporary.
    static StorageDirs forDataDir(std::filesystem::path resource, const std::filesystem::path& dataDir);

    // The user's XDG folders: documents and application support under
    // $XDG_DATA_HOME/<appName> (default ~/.local/share/<appName>), temporary under
    // $XDG_CACHE_HOME/<appName> (default ~/.cache/<appName>).
    static StorageDirs forUser(std::filesystem::path resource, std::string_view appName);
    static StorageDirs forUser(std::filesystem::path resource, std::string_view appName,
                               const EnvLookup& env);
};

class Storage {
  public:
    Storage(StorageDirs dirs, const Log& log);

    const StorageDirs& dirs() const { return m_dirs; }

    // The base directory joined with name; an empty name gives the base directory itself.
    // A leading "/" in name does not escape the base.
    std::filesystem::path pathFor(std::string_view name, BaseDir base) const;

    // Creates documents, application support and temporary; false when one cannot be made.
    bool ensureDirs() const;

    std::optional<std::string> readFile(const std::filesystem::path& path) const;

    // Writes a temporary file beside the target, syncs it and renames it over the target, so
    // the target holds either its old or its new bytes, never a mix. The folder must exist.
    bool writeFileAtomic(const std::filesystem::path& path, std::string_view bytes) const;

    // A missing, unreadable or undecodable file reads as nullopt.
    std::optional<nlohmann::json> readJson(std::string_view name, BaseDir base) const;
    // Atomic; the resource tree is read-only, so BaseDir::Resource is refused.
    bool writeJson(std::string_view name, const nlohmann::json& value, BaseDir base) const;

    bool exists(const std::filesystem::path& path) const;
    // True when something was removed; a missing file answers false without a log line.
    bool removeFile(const std::filesystem::path& path) const;
    // Creates the folder and its parents; true when it exists afterwards.
    bool makeDirs(const std::filesystem::path& path) const;
    // The entry names in the folder, sorted; empty when it cannot be read.
    std::vector<std::string> listDir(const std::filesystem::path& path) const;

  private:
    const std::filesystem::path& base(BaseDir base) const;

    StorageDirs m_dirs;
    const Log& m_log;
};

}  // namespace engine
