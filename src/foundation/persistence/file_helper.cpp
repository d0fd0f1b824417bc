/*
 * Turns folder and file names into checked paths inside one base directory, then tests, creates or
 * clears what lies there. Each disk operation goes through the same two gates: the name is judged
 * as text first, then resolve follows links and compares the real path with the real base. Only
 * the path that comes back from resolve is used on disk. File system errors arrive through error
 * codes, so they end as a warning, a false or empty answer, or a skipped entry instead of an
 * exception.
 */
#include "foundation/persistence/file_helper.hpp"

#include <unistd.h>

#include <algorithm>
#include <limits>
#include <system_error>

#include "engine/storage/file_reader.hpp"
#include "engine/storage/storage.hpp"

namespace foundation {

namespace fs = std::filesystem;

const char* baseDirName(engine::BaseDir base) {
    switch (base) {
        case engine::BaseDir::Resource:
            return "resource";
        case engine::BaseDir::Documents:
            return "documents";
        case engine::BaseDir::ApplicationSupport:
            return "application support";
        case engine::BaseDir::Temporary:
            return "temporary";
    }
    // Reached only by a value that no case lists; running off the end of the function would be
    // undefined behaviour.
    return "?";
}

FileHelper::FileHelper(const engine::Storage& storage, Logger& logger, Print print)
    : m_ctx{storage, logger, std::move(print)} {}

bool FileHelper::isPlainName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    // The explicit length 3 keeps the NUL in the search set; built from the bare literal, the view
    // would end before it.
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

bool FileHelper::isPlainFolder(std::string_view folder) {
    if (folder.empty() || folder.front() == '/') return false;
    if (folder.find_first_of(std::string_view("\\\0", 2)) != std::string_view::npos) return false;
    // The bound is <= so that a trailing "/" still gives a last, empty part. "ads//img/" yields
    // "ads", "", "img" and "", and the empty ones are passed over.
    for (size_t start = 0; start <= folder.size();) {
        size_t slash = folder.find('/', start);
        std::string_view part = folder.substr(start, slash == std::string_view::npos ? slash : slash - start);
        if (!part.empty() && !isPlainName(part)) return false;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

std::optional<fs::path> FileHelper::resolve(const std::string& relative, engine::BaseDir base,
                                            const char* what) const {
    const fs::path path = m_ctx.storage.pathFor(relative, base);
    std::error_code ec1, ec2;
    // weakly_canonical accepts a path whose tail does not exist yet, which lets a folder be
    // checked before it is created.
    const fs::path real = fs::weakly_canonical(path, ec1);
    // The base is resolved too, since a base reached through a link would otherwise share no
    // prefix with the resolved path.
    const fs::path realBase = fs::weakly_canonical(m_ctx.storage.pathFor("", base), ec2);
    const fs::path inside = real.lexically_relative(realBase);
    // With base /data/docs, /data/docs/ads/a gives "ads/a" and passes, while /data/other gives
    // "../other" and is refused. Whole elements are compared, so a name such as "..a" is not
    // mistaken for a step upwards. The empty test must come before begin() is dereferenced.
    if (ec1 || ec2 || inside.empty() || *inside.begin() == "..") {
        m_ctx.logger.warning(kChannel, std::string(what) + ": \"" + relative + "\" lies outside the " +
                                           baseDirName(base) + " directory; skipped");
        return std::nullopt;
    }
    // The path that was checked: the name resolved, links and all, so that a link changed
    // after the check cannot lead the caller somewhere else.
    return real;
}

bool FileHelper::fileExist(std::optional<std::string_view> folder, std::string_view name,
                           engine::BaseDir base) const {
    const bool hasFolder = folder && !folder->empty();
    if ((hasFolder && !isPlainFolder(*folder)) || !isPlainName(name)) {
        m_ctx.logger.warning(kChannel, "fileExist: refusing the name \"" +
                                           (hasFolder ? std::string(*folder) + "/" : std::string()) +
                                           std::string(name) + "\"");
        return false;
    }
    const std::string relative =
        hasFolder ? std::string(*folder) + "/" + std::string(name) : std::string(name);
    bool result = false;
    if (auto path = resolve(relative, base, "fileExist")) {
        // Opened as the storage reads: a named pipe answers at once instead of waiting for a
        // writer, and only a regular file counts as one.
        std::string why;
        if (auto opened = engine::openRegularFile(*path, std::numeric_limits<std::size_t>::max(), &why)) {
            ::close(opened->fd);
            result = true;
        }
    }
    m_ctx.logger.debug(kChannel, "file", relative, " does exist: ", result);
    return result;
}

void FileHelper::removeFilesFromDir(std::string_view folder, engine::BaseDir base,
                                    const std::optional<std::vector<std::string>>& keep) const {
    m_ctx.logger.log(kChannel, "removeFilesFromDir", std::string(folder), baseDirName(base),
                     keep ? nlohmann::json(*keep) : nlohmann::json());
    if (!isPlainFolder(folder)) {
        m_ctx.logger.warning(kChannel,
                             "removeFilesFromDir: refusing the folder \"" + std::string(folder) + "\"");
        return;
    }
    if (base == engine::BaseDir::Resource) {
        m_ctx.logger.warning(kChannel, "removeFilesFromDir: the resource directory is read-only");
        return;
    }
    auto dir = resolve(std::string(folder), base, "removeFilesFromDir");
    if (!dir) return;

    std::error_code ec;
    // The listing is finished before anything is removed, because whether a running
    // directory_iterator notices removals is unspecified. An error halfway through also leaves
    // every entry in place.
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(*dir, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(it->path());
    if (ec) return;  // cannot be entered: nothing happens
    // Directory order is unspecified; sorting makes the printed lines and removals repeatable.
    std::sort(entries.begin(), entries.end());
    for (const fs::path& entry : entries) {
        const std::string name = entry.filename().string();
        // Printed ahead of the keep test, so kept entries are reported as well.
        if (m_ctx.print) m_ctx.print("Found file: " + name);
        if (keep && std::find(keep->begin(), keep->end(), name) != keep->end()) continue;
        std::error_code ignored;
        // Removes a link itself rather than its target, and an empty subfolder like a file.
        fs::remove(entry, ignored);
    }
}

bool FileHelper::createDirectoryIfNeeded(std::string_view folder, engine::BaseDir base) const {
    if (!isPlainFolder(folder)) {
        m_ctx.logger.warning(kChannel,
                             "createDirectoryIfNeeded: refusing the folder \"" + std::string(folder) + "\"");
        return false;
    }
    if (base == engine::BaseDir::Resource) {
        m_ctx.logger.warning(kChannel, "createDirectoryIfNeeded: the resource directory is read-only");
        return false;
    }
    auto path = resolve(std::string(folder), base, "createDirectoryIfNeeded");
    if (!path) return false;
    std::error_code ec;
    if (fs::is_directory(*path, ec)) return true;
    fs::create_directory(*path, ec);
    // The error code decides, not the returned bool: create_directory also returns false, without
    // an error, when the directory has appeared since the check above.
    if (ec) {
        m_ctx.logger.warning(kChannel, "cannot create " + std::string(folder) + ": " + ec.message());
        return false;
    }
    return true;
}

std::optional<std::string> FileHelper::setupTargetDir(std::string_view root, std::string_view subFolder,
                                                      engine::BaseDir base) const {
    if (!isPlainFolder(root) || !isPlainFolder(subFolder)) {
        m_ctx.logger.warning(kChannel, "setupTargetDir: refusing \"" + std::string(root) + "\" / \"" +
                                           std::string(subFolder) + "\"");
        return std::nullopt;
    }
    const std::string target = std::string(root) + "/" + std::string(subFolder) + "/";
    // A folder that could not be made (each failure is logged) is no place to keep files in.
    if (!createDirectoryIfNeeded(root, base) || !createDirectoryIfNeeded(target, base)) return std::nullopt;
    return target;
}

}  // namespace foundation
