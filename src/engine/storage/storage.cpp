#include "engine/storage/storage.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <system_error>
#include <utility>

namespace engine {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kChannel = "storage";

std::string errnoText(int err) {
    return std::error_code(err, std::generic_category()).message();
}

// XDG asks us to ignore unset, empty and relative values.
std::optional<fs::path> xdgDir(const StorageDirs::EnvLookup& env, const char* name) {
    auto value = env(name);
    if (!value || value->empty()) return std::nullopt;
    fs::path dir(*value);
    if (!dir.is_absolute()) return std::nullopt;
    return dir;
}

fs::path homeDir(const StorageDirs::EnvLookup& env) {
    if (auto home = env("HOME"); home && !home->empty()) return fs::path(*home);
    // Without a home there is still somewhere to keep a session's files.
    std::error_code ec;
    fs::path tmp = fs::temp_directory_path(ec);
    return ec ? fs::path("/tmp") : tmp;
}

// Closes the descriptor, retrying when a signal interrupts; the result tells whether the
// written data reached the file.
bool closeFd(int fd) {
    return ::close(fd) == 0 || errno == EINTR;
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

}  // namespace

StorageDirs StorageDirs::forDataDir(fs::path resource, const fs::path& dataDir) {
    return StorageDirs{
        .resource = std::move(resource),
        .documents = dataDir / "documents",
        .applicationSupport = dataDir / "application-support",
        .temporary = dataDir / "temporary",
    };
}

StorageDirs StorageDirs::forUser(fs::path resource, std::string_view appName) {
    return forUser(std::move(resource), appName, [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        if (!value) return std::nullopt;
        return std::string(value);
    });
}

StorageDirs StorageDirs::forUser(fs::path resource, std::string_view appName, const EnvLookup& env) {
    const fs::path app(appName);
    const fs::path data = xdgDir(env, "XDG_DATA_HOME").value_or(homeDir(env) / ".local" / "share") / app;
    const fs::path cache = xdgDir(env, "XDG_CACHE_HOME").value_or(homeDir(env) / ".cache") / app;
    return StorageDirs{
        .resource = std::move(resource),
        .documents = data / "documents",
        .applicationSupport = data / "application-support",
        .temporary = cache / "temporary",
    };
}

Storage::Storage(StorageDirs dirs, const Log& log) : m_dirs(std::move(dirs)), m_log(log) {}

const fs::path& Storage::base(BaseDir base) const {
    switch (base) {
        case BaseDir::Resource:
            return m_dirs.resource;
        case BaseDir::Documents:
            return m_dirs.documents;
        case BaseDir::ApplicationSupport:
            return m_dirs.applicationSupport;
        case BaseDir::Temporary:
            return m_dirs.temporary;
    }
    return m_dirs.documents;
}

fs::path Storage::pathFor(std::string_view name, BaseDir baseDir) const {
    const fs::path relative = fs::path(name).relative_path();
    if (relative.empty()) return base(baseDir);
    return base(baseDir) / relative;
}

bool Storage::ensureDirs() const {
    bool ok = makeDirs(m_dirs.documents);
    ok = makeDirs(m_dirs.applicationSupport) && ok;
    ok = makeDirs(m_dirs.temporary) && ok;
    return ok;
}

std::optional<std::string> Storage::readFile(const fs::path& path) const {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (!fs::exists(status)) return std::nullopt;
    if (fs::is_directory(status)) {
        m_log.warning(kChannel, "cannot read " + path.string() + ": it is a folder");
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        m_log.warning(kChannel, "cannot open " + path.string() + ": " + errnoText(errno));
        return std::nullopt;
    }
    std::string bytes;
    char buffer[16384];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        bytes.append(buffer, static_cast<size_t>(in.gcount()));
    }
    if (in.bad()) {
        m_log.warning(kChannel, "cannot read " + path.string());
        return std::nullopt;
    }
    return bytes;
}

bool Storage::writeFileAtomic(const fs::path& path, std::string_view bytes) const {
    auto fail = [&](const std::string& why) {
        m_log.warning(kChannel, "cannot write " + path.string() + ": " + why);
        return false;
    };
    if (!path.has_filename()) return fail("no file name");

    // The temporary file sits beside the target so that the rename never crosses a file system.
    const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
    std::string tempName = (dir / ("." + path.filename().string() + ".tmp-XXXXXX")).string();
    int fd = ::mkostemp(tempName.data(), O_CLOEXEC);
    if (fd < 0) return fail(errnoText(errno));

    auto failAndClean = [&](const char* step, int err) {
        if (fd >= 0) ::close(fd);
        ::unlink(tempName.c_str());
        return fail(std::string(step) + ": " + errnoText(err));
    };

    // Replacing a file keeps its permissions; a new file is private to the player (0600).
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0) ::fchmod(fd, old.st_mode & 07777);

    if (!writeAll(fd, bytes)) return failAndClean("write", errno);
    if (::fsync(fd) != 0) return failAndClean("sync", errno);
    const int closeFailed = closeFd(fd) ? 0 : errno;
    fd = -1;
    if (closeFailed) return failAndClean("close", closeFailed);
    if (::rename(tempName.c_str(), path.c_str()) != 0) return failAndClean("rename", errno);

    // Make the rename itself durable; the new bytes are in place already, so this is best effort.
    int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

std::optional<nlohmann::json> Storage::readJson(std::string_view name, BaseDir baseDir) const {
    const fs::path path = pathFor(name, baseDir);
    auto text = readFile(path);
    if (!text) return std::nullopt;
    try {
        return nlohmann::json::parse(*text);
    } catch (const nlohmann::json::exception& e) {
        m_log.warning(kChannel, "cannot decode " + path.string() + ": " + e.what());
        return std::nullopt;
    }
}

bool Storage::writeJson(std::string_view name, const nlohmann::json& value, BaseDir baseDir) const {
    const fs::path path = pathFor(name, baseDir);
    if (baseDir == BaseDir::Resource) {
        m_log.error(kChannel, "refusing to write " + path.string() + ": the resource tree is read-only");
        return false;
    }
    // Replace bad UTF-8 rather than throw: a damaged name must not cost the player the whole file.
    const std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return writeFileAtomic(path, text);
}

bool Storage::exists(const fs::path& path) const {
    std::error_code ec;
    return fs::exists(path, ec);
}

bool Storage::removeFile(const fs::path& path) const {
    std::error_code ec;
    const bool removed = fs::remove(path, ec);
    if (ec) {
        m_log.warning(kChannel, "cannot remove " + path.string() + ": " + ec.message());
        return false;
    }
    return removed;
}

bool Storage::makeDirs(const fs::path& path) const {
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec) {
        m_log.warning(kChannel, "cannot create " + path.string() + ": " + ec.message());
        return false;
    }
    return fs::is_directory(path, ec);
}

std::vector<std::string> Storage::listDir(const fs::path& path) const {
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(path, ec);
    for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        names.push_back(it->path().filename().string());
    }
    if (ec == std::errc::no_such_file_or_directory) return {};
    if (ec) {
        m_log.warning(kChannel, "cannot list " + path.string() + ": " + ec.message());
        return {};
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace engine
