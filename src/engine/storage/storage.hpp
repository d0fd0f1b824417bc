// The game's files: four base directories (the read-only resource tree, documents, application
// support, temporary), whole-file reads and atomic writes. JSON files: json_file.hpp.
// Storage owns nothing but the paths; the Log it reports to must outlive it.
// Nothing here throws: a failure is logged once on channel "storage" and the call returns
// false / nullopt / empty, leaving the files as they were. A missing file is not a failure
// worth a log line: reads of it answer nullopt quietly. A refused name or an unreadable file
// is said once per Storage, however often it is asked for. A line names the position of the
// call that asked (the module that read or wrote the file), not a place in here.
#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/storage/base_dir.hpp"
#include "engine/storage/file_reader.hpp"

namespace engine {

// Writes every byte to fd, going on after a short or interrupted write; false on an error.
bool writeAll(int fd, std::string_view bytes);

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
    const Log& log() const { return m_log; }

    // The base directory joined with name; an empty name gives the base directory itself.
    // A name that would lead outside the base (absolute, "..", or through a link that points
    // out) is refused with one line and answers an empty path, which every call below treats
    // as a file that is not there: reads answer nullopt and writes fail, without another line.
    std::filesystem::path pathFor(std::string_view name, BaseDir base,
                                  Log::Where where = Log::Where::current()) const;

    // Creates documents, application support and temporary; false when one cannot be made.
    [[nodiscard]] bool ensureDirs() const;

    // A regular file of at most maxBytes (see file_reader.hpp): a folder, a pipe, a device or
    // a larger file is refused with one line naming it and the cap. A file that is there but
    // cannot be read is not replaced by writeFileAtomic for the rest of the run: what the
    // player kept in it may still be in it, and defaults written over it would lose it.
    [[nodiscard]] std::optional<std::string> readFile(const std::filesystem::path& path,
                                                      std::size_t maxBytes = kMaxJsonFileBytes,
                                                      Log::Where where = Log::Where::current()) const;

    // Writes a temporary file beside the target (".NAME.tmp-XXXXXX"), syncs it and renames it
    // over the target, so the target holds either its old or its new bytes, never a mix. The
    // folder must exist. The file gets the usual mode (0666 less the umask); a replaced file's
    // mode is kept only when its owner may read and write it, so a damaged mode never spreads.
    // A file its owner may read but not write (0444) was made read-only on purpose: it is kept
    // as it is, with one line. A link that leads nowhere is replaced by the new file, never
    // written through, and the line names where it led.
    [[nodiscard]] bool writeFileAtomic(const std::filesystem::path& path, std::string_view bytes,
                                       Log::Where where = Log::Where::current()) const;

    // Removes the temporary files writeFileAtomic leaves when the process dies between
    // creating and renaming one (".NAME.tmp-XXXXXX", regular files only) from folder, not
    // below it. Answers how many went; says so in one line when there were any.
    std::size_t removeStaleTempFiles(const std::filesystem::path& folder) const;
    // The same for documents, application support and temporary.
    std::size_t removeStaleTempFiles() const;

    bool exists(const std::filesystem::path& path) const;
    // True when something was removed; a missing file answers false without a log line.
    [[nodiscard]] bool removeFile(const std::filesystem::path& path,
                                  Log::Where where = Log::Where::current()) const;
    // Creates the folder and its parents; true when it exists afterwards.
    [[nodiscard]] bool makeDirs(const std::filesystem::path& path,
                                Log::Where where = Log::Where::current()) const;
    // The entry names in the folder, sorted; empty when it cannot be read.
    std::vector<std::string> listDir(const std::filesystem::path& path,
                                     Log::Where where = Log::Where::current()) const;

  private:
    const std::filesystem::path& base(BaseDir base) const;
    // A refused name or an unreadable file is said once per run, however many modules ask.
    void warnOnce(const std::string& message, const Log::Where& where) const;

    StorageDirs m_dirs;
    const Log& m_log;
    mutable std::mutex m_saidMutex;
    mutable std::set<std::string> m_said;
    mutable std::set<std::filesystem::path> m_unreadable;
};

}  // namespace engine
