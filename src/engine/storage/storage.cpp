/*
 * Maps names to paths inside four base directories and reads, replaces, lists and removes files
 * there, reporting failures to the log. A name goes through pathFor, which checks it against its
 * base both as text and on disk, and the resulting path is handed to the read and write calls.
 * readFile and writeFileAtomic share m_unreadable: a path whose read failed is barred from being
 * overwritten while this Storage lives. One mutex guards that set and the set of messages already
 * said, and it is released before the log is called. Temporary names made for a write follow the
 * pattern the stale-file cleanup recognises.
 */
#include "engine/storage/storage.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <system_error>
#include <utility>

namespace engine {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kChannel = "storage";

// Goes through std::error_code rather than strerror, whose result may sit in a buffer shared
// between threads.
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
    // The error_code overload reports a missing or unusable temporary folder in ec instead of
    // throwing; /tmp is the last resort.
    fs::path tmp = fs::temp_directory_path(ec);
    return ec ? fs::path("/tmp") : tmp;
}

// Closes the descriptor, retrying when a signal interrupts; the result tells whether the
// written data reached the file.
bool closeFd(int fd) {
    return ::close(fd) == 0 || errno == EINTR;
}

// tempSuffix, writeFileAtomic and isOurTempName all build on these three constants. After a
// change, leftovers named in the old form are no longer recognised and stay on disk.
constexpr std::string_view kTempMarker = ".tmp-";
constexpr std::string_view kTempAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kTempSuffixLength = 6;

// Six letters or digits, different on every call and in every process.
std::string tempSuffix() {
    static std::atomic<std::uint64_t> counter{0};
    // The counter is atomic and its multiplier odd, so two threads reading the same clock tick in
    // one process still start from different seeds. A clash of the finished names stays possible;
    // O_EXCL in writeFileAtomic catches it.
    std::uint64_t seed =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        (static_cast<std::uint64_t>(::getpid()) << 40) ^ (counter++ * 0x9E3779B97F4A7C15ull);
    std::string suffix;
    for (std::size_t i = 0; i < kTempSuffixLength; ++i) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        // Takes the upper bits of the state, because the low bits of such a generator repeat after
        // short periods.
        suffix += kTempAlphabet[(seed >> 33) % kTempAlphabet.size()];
    }
    return suffix;
}

// ".NAME.tmp-XXXXXX", the only files removeStaleTempFiles may take.
bool isOurTempName(std::string_view name) {
    // The shortest name accepted has 13 characters: a dot, one character of NAME, the 5 of the
    // marker and the 6 of the suffix, as in ".a.tmp-Ab3dE9". The check also keeps the substr
    // offsets below from wrapping around zero.
    if (name.size() < 2 + kTempMarker.size() + kTempSuffixLength || name.front() != '.') return false;
    const std::string_view suffix = name.substr(name.size() - kTempSuffixLength);
    const std::string_view marker =
        name.substr(name.size() - kTempSuffixLength - kTempMarker.size(), kTempMarker.size());
    return marker == kTempMarker && suffix.find_first_not_of(kTempAlphabet) == std::string_view::npos;
}

const char* baseName(BaseDir base) {
    switch (base) {
        case BaseDir::Resource:
            return "resource";
        case BaseDir::Documents:
            return "documents";
        case BaseDir::ApplicationSupport:
            return "application support";
        case BaseDir::Temporary:
            return "temporary";
    }
    return "documents";
}

}  // namespace

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // Drops what the kernel took and offers the rest: if 4 of 10 bytes were written, the next
        // round starts at the fifth with 6 left.
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

StorageDirs StorageDirs::forDataDir(fs::path resource, const fs::path& dataDir) {
    return StorageDirs{
        .resource = std::move(resource),
        .documents = dataDir / "documents",
        .applicationSupport = dataDir / "application-support",
        .temporary = dataDir / "temporary",
    };
}

StorageDirs StorageDirs::forUser(fs::path resource, std::string_view appName) {
    // Copies the value into a string at once, since the pointer getenv returns may be invalidated
    // by a later change to the environment.
    return forUser(std::move(resource), appName, [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        if (!value) return std::nullopt;
        return std::string(value);
    });
}

StorageDirs StorageDirs::forUser(fs::path resource, std::string_view appName, const EnvLookup& env) {
    const fs::path app(appName);
    // With XDG_DATA_HOME unset, HOME=/home/u and the app name "g", documents becomes
    // /home/u/.local/share/g/documents. appName has to be relative: operator/ drops everything to
    // the left of an absolute path.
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

fs::path Storage::pathFor(std::string_view name, BaseDir baseDir, Log::Where where) const {
    const fs::path& root = base(baseDir);
    if (name.empty()) return root;
    // Each reason is worded to run on into "the <base> folder", so a new one must end where that
    // phrase begins.
    auto refuse = [&](const char* why) {
        warnOnce("refusing the name \"" + std::string(name) + "\": " + why + " the " + baseName(baseDir) +
                     " folder",
                 where);
        return fs::path();
    };
    // System calls take C strings and would stop at the NUL, so the file opened would not be the
    // one that was checked.
    if (name.find('\0') != std::string_view::npos) return refuse("a NUL byte cannot name a file in");
    const fs::path relative(name);
    if (relative.has_root_path()) return refuse("an absolute name leaves");
    const fs::path joined = (root / relative).lexically_normal();
    // Lexically first: ".." must not climb out even where the folders do not exist yet.
    const fs::path lexical = joined.lexically_relative(root.lexically_normal());
    // With the root /d/documents, the name "../x" joins to /d/x, whose relative form is "../x",
    // and is refused. "a/../b" normalises to "b" and passes.
    if (lexical.empty() || *lexical.begin() == "..") return refuse("it leads outside");
    // Then through the links on disk: a link inside the base may point anywhere.
    std::error_code ec1, ec2;
    // weakly_canonical resolves the part of the path that exists and appends the rest, so a file
    // not yet created can be checked too. The root is resolved the same way; otherwise a base
    // directory that is itself reached through a link would make each name look outside.
    const fs::path real = fs::weakly_canonical(joined, ec1);
    const fs::path realRoot = fs::weakly_canonical(root, ec2);
    const fs::path inside = real.lexically_relative(realRoot);
    if (ec1 || ec2) return refuse("it cannot be followed inside");
    if (inside.empty() || *inside.begin() == "..") return refuse("it leads through a link outside");
    return joined;
}

bool Storage::ensureDirs() const {
    // makeDirs stands to the left of "&& ok" so that the later folders are still attempted after
    // an earlier one fails.
    bool ok = makeDirs(m_dirs.documents);
    ok = makeDirs(m_dirs.applicationSupport) && ok;
    ok = makeDirs(m_dirs.temporary) && ok;
    return ok;
}

std::optional<std::string> Storage::readFile(const fs::path& path, std::size_t maxBytes,
                                             Log::Where where) const {
    std::string error;
    auto bytes = readRegularFile(path, maxBytes, &error);
    // An empty error means the file is simply missing, which must not bar a first write. Any other
    // failure enters the path in normal form, so "a/./b" and "a/b" count as the same file.
    if (!bytes && !error.empty()) {
        warnOnce(error, where);
        std::lock_guard<std::mutex> lock(m_saidMutex);
        m_unreadable.insert(path.lexically_normal());
    }
    return bytes;
}

void Storage::warnOnce(const std::string& message, const Log::Where& where) const {
    {
        std::lock_guard<std::mutex> lock(m_saidMutex);
        // The text alone is the key, so a second caller with the same message is silent and the
        // line keeps the first caller's position. Inserting and testing under one lock lets just
        // one of several threads log it.
        if (!m_said.insert(message).second) return;
    }
    m_log.warning(kChannel, message, where);
}

bool Storage::writeFileAtomic(const fs::path& path, std::string_view bytes, Log::Where where) const {
    auto fail = [&](const std::string& why) {
        m_log.warning(kChannel, "cannot write " + path.string() + ": " + why, where);
        return false;
    };
    if (path.empty()) return false;  // a name pathFor refused, and said so
    {
        std::unique_lock<std::mutex> lock(m_saidMutex);
        if (m_unreadable.count(path.lexically_normal())) {
            // warnOnce takes the same non-recursive mutex, so holding it across the call would
            // deadlock.
            lock.unlock();
            warnOnce("keeping " + path.string() +
                         " as it is: it could not be read in this run, so it is not replaced",
                     where);
            return false;
        }
    }
    if (!path.has_filename()) return fail("no file name");

    // What stands at the target now decides whether it may be replaced, and how.
    struct stat old {};
    const bool hasOld = ::stat(path.c_str(), &old) == 0;
    // Mode 0444 is readable but not writable and stops here. Mode 0000 fails the read test and
    // goes on, to be replaced by a file with the default mode.
    if (hasOld && S_ISREG(old.st_mode) && (old.st_mode & S_IRUSR) && !(old.st_mode & S_IWUSR)) {
        warnOnce("keeping " + path.string() + " as it is: it is read-only, so it is not replaced", where);
        return false;
    }
    // stat follows links and lstat does not, so failing the first and passing the second marks a
    // dangling link.
    if (struct stat link{}; !hasOld && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        std::error_code ec;
        const fs::path target = fs::read_symlink(path, ec);
        warnOnce(path.string() + " was a link to " +
                     (ec ? std::string("an unreadable name") : target.string()) +
                     ", which leads nowhere; the new file takes its place",
                 where);
    }

    // The temporary file sits beside the target so that the rename never crosses a file system.
    const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
    // Opened with 0666 rather than by mkstemp, which makes 0600: the umask decides, as it
    // does for every other file the player's programs make.
    std::string tempName;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        tempName =
            (dir / ("." + path.filename().string() + std::string(kTempMarker) + tempSuffix())).string();
        // O_EXCL makes the open fail if the name is taken, which leads to another suffix, up to
        // 100 tries. Other errors, such as a missing folder, would not change with the name and
        // end the loop.
        fd = ::open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return fail(errnoText(errno));

    // err is passed by value because close and unlink may overwrite errno before the message is
    // built.
    auto failAndClean = [&](const char* step, int err) {
        if (fd >= 0) ::close(fd);
        ::unlink(tempName.c_str());
        return fail(std::string(step) + ": " + errnoText(err));
    };

    // Replacing a file keeps a mode the player chose, but not one that locks the owner out:
    // copying 000 from an unreadable file would make the loss repeat on every launch.
    if (hasOld && S_ISREG(old.st_mode) && (old.st_mode & S_IRUSR) && (old.st_mode & S_IWUSR))
        ::fchmod(fd, old.st_mode & 0777);

    if (!writeAll(fd, bytes)) return failAndClean("write", errno);
    // The bytes must be on disk before the rename; otherwise a crash could leave the target's name
    // on an empty or partial file.
    if (::fsync(fd) != 0) return failAndClean("sync", errno);
    const int closeFailed = closeFd(fd) ? 0 : errno;
    // Marks the descriptor as gone, so that failAndClean after a failed close or rename does not
    // close a number that another thread may have reused.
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

bool Storage::exists(const fs::path& path) const {
    std::error_code ec;
    // With ec given, a path that cannot be examined answers false instead of throwing.
    return fs::exists(path, ec);
}

bool Storage::removeFile(const fs::path& path, Log::Where where) const {
    std::error_code ec;
    const bool removed = fs::remove(path, ec);
    if (ec) {
        m_log.warning(kChannel, "cannot remove " + path.string() + ": " + ec.message(), where);
        return false;
    }
    return removed;
}

bool Storage::makeDirs(const fs::path& path, Log::Where where) const {
    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec) {
        m_log.warning(kChannel, "cannot create " + path.string() + ": " + ec.message(), where);
        return false;
    }
    // create_directories returns false for a folder that was already there, so its result says
    // nothing about success; the folder itself is checked instead.
    return fs::is_directory(path, ec);
}

// A name cannot show whether its writer is still running. Call this while no write into the folder
// is under way, or that write loses its temporary file and fails at the rename.
std::size_t Storage::removeStaleTempFiles(const fs::path& folder) const {
    std::size_t removed = 0;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        if (!isOurTempName(it->path().filename().string())) continue;
        std::error_code typeEc;
        // symlink_status: a link of that name is not ours to follow, and is left alone.
        if (!fs::is_regular_file(it->symlink_status(typeEc)) || typeEc) continue;
        // Kept apart from ec, which steers the loop: one file that cannot be removed is skipped
        // and the others are still tried.
        std::error_code removeEc;
        if (fs::remove(it->path(), removeEc)) ++removed;
    }
    if (removed)
        m_log.info(kChannel, "removed " + std::to_string(removed) + " unfinished temporary file" +
                                 (removed == 1 ? "" : "s") + " from " + folder.string());
    return removed;
}

std::size_t Storage::removeStaleTempFiles() const {
    return removeStaleTempFiles(m_dirs.documents) + removeStaleTempFiles(m_dirs.applicationSupport) +
           removeStaleTempFiles(m_dirs.temporary);
}

std::vector<std::string> Storage::listDir(const fs::path& path, Log::Where where) const {
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(path, ec);
    for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        names.push_back(it->path().filename().string());
    }
    if (ec == std::errc::no_such_file_or_directory) return {};
    // An error halfway through also lands here, and the names gathered so far are dropped rather
    // than passed off as the full list.
    if (ec) {
        m_log.warning(kChannel, "cannot list " + path.string() + ": " + ec.message(), where);
        return {};
    }
    // Directory iteration has no specified order; sorting gives callers the same list for the same
    // contents.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace engine
