/*
 * Unpacks a zip archive in three passes: every entry is judged into a plan, the plan is written to
 * a staging folder, and the staged tree is renamed into the target. unzipInto drives the passes
 * and owns the error text, which Unpacker and Commit fill through a pointer before answering
 * false. Staging removes its folder on whatever path unzipInto returns, and a process-wide set
 * records the folders in use, which the clearing of leftovers consults. The extractor at the end
 * runs the same function on one thread per request and posts the answer to a task queue.
 */
#include "engine/storage/zip_archive.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/storage/storage.hpp"

namespace engine {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kChannel = "zip";
constexpr std::string_view kStagingPrefix = ".unzip-";
constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kSuffixLength = 6;
// The stop flag is read between chunks, so this also bounds how much of an entry is still copied
// after a stop.
constexpr std::size_t kChunk = 64 * 1024;

std::string errnoText(int err) {
    return std::error_code(err, std::generic_category()).message();
}

std::string quoted(std::string_view name) {
    return "\"" + std::string(name) + "\"";
}

// Staging folders of unpackings running in this process: clearing the ones a killed run left
// behind must not take a neighbour's that is still in use.
std::mutex g_liveMutex;
// Read and changed only under g_liveMutex.
std::set<fs::path> g_live;

// Matches the whole shape that Staging::make produces, not just the prefix, because a match may be
// deleted with all it holds: ".unzip-aB3xY9" passes, ".unzip-ab" and ".unzip-aB3x_9" do not.
bool isStagingName(std::string_view name) {
    return name.size() == kStagingPrefix.size() + kSuffixLength && name.starts_with(kStagingPrefix) &&
           name.substr(kStagingPrefix.size()).find_first_not_of(kAlphabet) == std::string_view::npos;
}

// The suffix only has to be unlikely to repeat, since mkdir has the last word on whether a name is
// free. The clock and the process id set runs apart, and the counter sets apart calls that read
// the same clock value.
std::string stagingSuffix() {
    static std::atomic<std::uint64_t> counter{0};
    std::uint64_t seed =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        (static_cast<std::uint64_t>(::getpid()) << 40) ^ (counter++ * 0x9E3779B97F4A7C15ull);
    std::string suffix;
    for (std::size_t i = 0; i < kSuffixLength; ++i) {
        // One step of a linear congruential generator per character. Its low bits repeat quickly,
        // so the character is picked from the bits above the 33rd.
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        suffix += kAlphabet[(seed >> 33) % kAlphabet.size()];
    }
    return suffix;
}

// Collects first and deletes afterwards, so the directory is not changed while it is being listed.
// The set is consulted after the listing: Staging::make holds the mutex across both mkdir and
// insert, so a folder it made that shows up in the listing is already registered once the lock is
// held here. Errors are dropped, and what could not be removed stays for a later unpacking to try
// again.
void removeStaleStaging(const fs::path& folder) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    std::vector<fs::path> stale;
    for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        if (!isStagingName(it->path().filename().string())) continue;
        std::error_code typeEc;
        // A link of that name is not ours; remove_all would only take the link, but leave it be.
        if (fs::is_directory(it->symlink_status(typeEc)) && !typeEc) stale.push_back(it->path());
    }
    std::lock_guard lock(g_liveMutex);
    for (const auto& path : stale) {
        if (g_live.count(path)) continue;
        std::error_code removeEc;
        fs::remove_all(path, removeEc);
    }
}

// The hidden folder an unpacking works in, registered as live until it goes.
class Staging {
  public:
    static std::optional<Staging> make(const fs::path& folder, std::string* why) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            fs::path root = folder / (std::string(kStagingPrefix) + stagingSuffix());
            // Held from before the mkdir until the name is in the set; otherwise a parallel
            // clearing could find the new folder in the gap and take it for a leftover.
            std::lock_guard lock(g_liveMutex);
            if (::mkdir(root.c_str(), 0700) == 0) {
                g_live.insert(root);
                return Staging(std::move(root));
            }
            // Only a name that is already taken is worth another suffix. Any other error, such as
            // a missing permission or a full disk, would meet the next name as well.
            if (errno != EEXIST) {
                *why = "cannot make a staging folder in " + folder.string() + ": " + errnoText(errno);
                return std::nullopt;
            }
        }
        *why = "cannot make a staging folder in " + folder.string();
        return std::nullopt;
    }
    // Leaves the source with an empty root, which its destructor reads as nothing to remove. A
    // plain move would not promise an empty path, and the folder could then be deleted while the
    // new owner still uses it.
    Staging(Staging&& other) noexcept : m_root(std::exchange(other.m_root, {})) {}
    Staging& operator=(Staging&&) = delete;
    ~Staging() {
        if (m_root.empty()) return;
        std::error_code ec;
        // Deleted before it is struck from the set, so the folder counts as live for as long as
        // any of it exists.
        fs::remove_all(m_root, ec);
        std::lock_guard lock(g_liveMutex);
        g_live.erase(m_root);
    }
    // Both subfolders lie inside the target folder, so moving files out of and into them can be
    // done by rename instead of copying.
    fs::path fresh() const { return m_root / "new"; }
    fs::path replaced() const { return m_root / "old"; }

  private:
    explicit Staging(fs::path root) : m_root(std::move(root)) {}
    fs::path m_root;
};

// The entry's (non-empty) name as a path below the folder, or nothing with the reason. Empty and "."
// elements (a doubled or leading "./") are dropped; ".." anywhere refuses the entry, even
// where it would climb back in, so no name needs resolving to be judged.
std::optional<fs::path> relativeName(std::string_view name, std::string* why) {
    // Reading front() is why the name must not be empty; judge refuses such entries before
    // calling.
    if (name.front() == '/') {
        *why = "entry " + quoted(name) + " has an absolute name";
        return std::nullopt;
    }
    fs::path relative;
    std::size_t start = 0;
    // Runs once more when start equals the size, which handles the empty element after a trailing
    // slash. "./a//b/" splits into ".", "a", "", "b" and "", and gives a/b; "./" leaves nothing
    // and is refused below.
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        const std::string_view element = name.substr(start, end - start);
        if (element == "..") {
            *why = "entry " + quoted(name) + " leads outside the folder";
            return std::nullopt;
        }
        if (!element.empty() && element != ".") relative /= fs::path(element);
        start = end + 1;
    }
    if (relative.empty()) {
        *why = "entry " + quoted(name) + " names the folder itself";
        return std::nullopt;
    }
    return relative;
}

std::string archiveError(zip_t* za) {
    return zip_error_strerror(zip_get_error(za));
}

// The size test comes first because std::equal is given no end for b and would read past a shorter
// one. The casts matter too: std::tolower is undefined for negative values, which a plain char
// above 127 can be.
bool sameWithoutCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The kept name that an entry's path would take over, or nothing.
const std::string* takenName(const fs::path& relative, const std::vector<std::string>& reserved) {
    const std::string first = relative.begin()->string();
    for (const auto& name : reserved) {
        const std::string temporary = "." + name + ".tmp-";
        if (sameWithoutCase(first, name) || sameWithoutCase(first, name + ".bad") ||
            (first.size() > temporary.size() &&
             sameWithoutCase(std::string_view(first).substr(0, temporary.size()), temporary)))
            return &name;
    }
    return nullptr;
}

// What judging an entry learnt of it, so that writing needs no second look at its header.
struct Planned {
    zip_uint64_t index;
    std::string name;
    fs::path relative;
    bool isDir;
    std::uint64_t size;  // as declared
};

// Judges every entry first and writes only when the whole archive passed; then holds each
// entry to the size it declared, so that what the checks counted is what reaches the disk.
struct Unpacker {
    zip_t* za;
    fs::path staged;
    const ZipLimits& limits;
    const std::atomic<bool>* stop;
    std::string* why;
    std::uint64_t declared = 0;
    std::vector<Planned> plan;
    std::vector<char> buffer = std::vector<char>(kChunk);

    bool stopped() const { return stop && stop->load(std::memory_order_relaxed); }

    // Always false, so that a check can record its reason and return in one statement.
    bool fail(std::string reason) {
        *why = std::move(reason);
        return false;
    }

    // A folder that already exists is no error, as an archive may list it after files inside it,
    // or not list it at all.
    bool makeDirs(const fs::path& path) {
        std::error_code ec;
        fs::create_directories(path, ec);
        if (ec) return fail("cannot make " + path.string() + ": " + ec.message());
        return true;
    }

    // Appends to the plan only when every check passed, and touches nothing on disk. The ratio
    // test near the end relies on integer division: size exceeds ratio times compressed exactly
    // when (size - 1) / ratio reaches compressed. With ratio 100 and 20000 compressed bytes,
    // 2000000 gives 19999 and passes, while 2000001 gives 20000 and is refused. An entry with no
    // compressed bytes needs no special case, since nothing is divided by that number.
    bool judge(zip_uint64_t index) {
        if (stopped()) return fail("stopped");
        const char* rawName = zip_get_name(za, index, 0);
        if (!rawName) return fail(archiveError(za));
        const std::string_view name(rawName);
        if (name.empty()) return fail("an entry has no name");
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, index, 0, &st) != 0) return fail(archiveError(za));

        // A trailing slash marks a folder in any archive; the Unix mode below can mark one that
        // lacks the slash.
        bool isDir = name.back() == '/';
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(za, index, 0, &opsys, &attributes) == 0 &&
            opsys == ZIP_OPSYS_UNIX) {
            // Archives made on Unix keep the file mode in the upper 16 bits. Attributes of
            // 0xA1FF0000 give mode 0120777, whose type bits are 0120000, a symbolic link. A type
            // of 0 means that none was recorded, and the entry is judged by its name alone.
            const mode_t type = static_cast<mode_t>(attributes >> 16) & S_IFMT;
            if (type == S_IFLNK) return fail("entry " + quoted(name) + " is a link");
            if (type == S_IFDIR)
                isDir = true;
            else if (type != 0 && type != S_IFREG)
                return fail("entry " + quoted(name) + " is neither a file nor a folder");
        }
        auto relative = relativeName(name, why);
        if (!relative) return false;
        if (const std::string* kept = takenName(*relative, limits.reservedNames))
            return fail("entry " + quoted(name) + " would take the place of " + *kept +
                        ", which is kept there");

        std::uint64_t size = 0;
        if (!isDir) {
            // libzip fills in only the fields it flags as valid, so an unflagged size must not be
            // compared with the limits.
            if (!(st.valid & ZIP_STAT_SIZE) || !(st.valid & ZIP_STAT_COMP_SIZE))
                return fail("entry " + quoted(name) + " declares no size");
            size = st.size;
            if (size > limits.maxEntryBytes)
                return fail("entry " + quoted(name) + " declares " + std::to_string(size) +
                            " bytes, more than " + std::to_string(limits.maxEntryBytes) + " for one entry");
            // Compared by subtraction because declared + size could wrap around. The difference
            // cannot, since declared grows only after this test and so never passes maxTotalBytes.
            // With a total of 1000 and 900 declared, 100 more bytes are accepted and 101 refused.
            if (size > limits.maxTotalBytes - declared) return tooLarge();
            declared += size;
            // size > compressed * ratio, without the product overflowing.
            if (limits.maxRatio > 0 && size > limits.ratioFreeBytes &&
                (size - 1) / limits.maxRatio >= st.comp_size)
                return fail("entry " + quoted(name) + " declares " + std::to_string(size) + " bytes from " +
                            std::to_string(st.comp_size) + ", more than " + std::to_string(limits.maxRatio) +
                            " times its compressed size");
        }
        plan.push_back({index, std::string(name), std::move(*relative), isDir, size});
        return true;
    }

    // Two entries may lead to one path, such as "a" and "./a". Both were counted in the total, and
    // the later one overwrites the earlier because the file is opened with O_TRUNC.
    bool write(const Planned& entry) {
        if (stopped()) return fail("stopped");
        const fs::path target = staged / entry.relative;
        if (entry.isDir) return makeDirs(target);
        if (!makeDirs(target.parent_path())) return false;
        zip_file_t* file = zip_fopen_index(za, entry.index, 0);
        if (!file) return fail("entry " + engine::quoted(entry.name) + ": " + archiveError(za));
        const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            zip_fclose(file);
            return fail("cannot write " + target.string() + ": " + errnoText(errno));
        }
        bool ok = copyOut(file, fd, entry, target);
        // close comes first in the condition so that it runs after a failed copy as well. Its own
        // error counts only when the copy succeeded, which keeps the first reason from being
        // overwritten.
        if (::close(fd) != 0 && ok) ok = fail("cannot write " + target.string() + ": " + errnoText(errno));
        // Closing reports a check that failed at the end of the entry.
        const int closed = zip_fclose(file);
        if (closed != 0 && ok) {
            zip_error_t error;
            zip_error_init_with_code(&error, closed);
            ok = fail("entry " + engine::quoted(entry.name) + ": " + zip_error_strerror(&error));
            zip_error_fini(&error);
        }
        return ok;
    }

    bool copyOut(zip_file_t* file, int fd, const Planned& entry, const fs::path& target) {
        std::uint64_t written = 0;
        for (;;) {
            if (stopped()) return fail("stopped");
            const zip_int64_t n = zip_fread(file, buffer.data(), buffer.size());
            if (n < 0)
                return fail("entry " + engine::quoted(entry.name) + ": " +
                            zip_error_strerror(zip_file_get_error(file)));
            if (n == 0) return true;
            const auto count = static_cast<std::uint64_t>(n);
            // written never exceeds entry.size, so the subtraction cannot wrap. For an entry
            // declaring 100000 bytes, a first chunk of 65536 leaves 34464; a next chunk of 34465
            // is refused before any of that chunk is written.
            if (count > entry.size - written)
                return fail("entry " + engine::quoted(entry.name) + " holds more than the " +
                            std::to_string(entry.size) + " bytes it declares");
            written += count;
            if (!engine::writeAll(fd, {buffer.data(), static_cast<std::size_t>(n)}))
                return fail("cannot write " + target.string() + ": " + errnoText(errno));
        }
    }

    bool tooLarge() {
        return fail("it unpacks to more than " + std::to_string(limits.maxTotalBytes) + " bytes");
    }
};

// Moves the staged tree into the folder. Each step is noted, so that a clash or a failed
// rename halfway puts back what was there before.
class Commit {
  public:
    // Keeps references to both arguments, so the folder path and the staging must outlive the
    // commit.
    Commit(const fs::path& folder, const Staging& staging) : m_folder(folder), m_staging(staging) {}

    bool run(std::string* why) {
        const fs::path fresh = m_staging.fresh();
        std::vector<std::pair<fs::path, bool>> entries;  // relative, is a folder; parents first
        std::error_code ec;
        fs::recursive_directory_iterator it(fresh, ec);
        for (const fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
            std::error_code typeEc;
            // The path is kept relative to the staged tree so that it can be appended to either
            // side: fresh for the source, the target folder for the destination.
            entries.emplace_back(it->path().lexically_relative(fresh), it->is_directory(typeEc));
        }
        if (ec) return undo(why, "cannot read " + fresh.string() + ": " + ec.message());
        // Path order puts every folder before what it holds, and makes a clash undo the same
        // steps on every run, whatever order the directory listing gave.
        std::sort(entries.begin(), entries.end());
        if (!makeDir(m_staging.replaced(), why)) return false;

        for (const auto& [relative, isDir] : entries) {
            const fs::path target = m_folder / relative;
            std::error_code statEc;
            // Looks at the name itself and does not follow a link. A link to a folder therefore
            // does not count as a folder: it blocks a folder of the archive, and a file of the
            // archive replaces the link, not what it points to.
            const fs::file_status there = fs::symlink_status(target, statEc);
            const bool exists = there.type() != fs::file_type::not_found;
            if (isDir) {
                // A folder that was there before is shared, not noted as a step, so undoing never
                // tries to remove it.
                if (fs::is_directory(there)) continue;
                if (exists) return undo(why, target.string() + " is in the way of a folder of the archive");
                if (::mkdir(target.c_str(), 0777) != 0)
                    return undo(why, "cannot make " + target.string() + ": " + errnoText(errno));
                m_steps.push_back({target, {}, true});
                continue;
            }
            if (fs::is_directory(there))
                return undo(why, "the folder " + target.string() + " is in the way of a file of the archive");
            Step step{target, {}, false};
            if (exists) {
                // Backups lie flat under the number of their step, so a/x and b/x cannot collide.
                // The number is unused because every file or folder put in place adds one step.
                step.backup = m_staging.replaced() / std::to_string(m_steps.size());
                if (::rename(target.c_str(), step.backup.c_str()) != 0)
                    return undo(why, "cannot replace " + target.string() + ": " + errnoText(errno));
            }
            if (::rename((fresh / relative).c_str(), target.c_str()) != 0) {
                // Saved because the rename that restores the backup may change errno. That
                // restoring happens here because the step is not in m_steps yet, so undo would not
                // know of the backup.
                const int err = errno;
                if (!step.backup.empty()) ::rename(step.backup.c_str(), target.c_str());
                return undo(why, "cannot move " + target.string() + " into place: " + errnoText(err));
            }
            m_steps.push_back(std::move(step));
        }
        return true;
    }

  private:
    struct Step {
        fs::path target;
        fs::path backup;  // where the file it replaced waits; empty when there was none
        bool madeFolder;
    };

    static bool makeDir(const fs::path& path, std::string* why) {
        if (::mkdir(path.c_str(), 0700) == 0) return true;
        *why = "cannot make " + path.string() + ": " + errnoText(errno);
        return false;
    }

    // Goes backwards because rmdir takes only empty folders. After making pkg and moving in
    // pkg/a.png, the file is unlinked first and pkg removed second. Where a backup exists,
    // renaming it over the target replaces the new file in one step.
    bool undo(std::string* why, std::string reason) {
        for (auto step = m_steps.rbegin(); step != m_steps.rend(); ++step) {
            if (step->madeFolder) {
                ::rmdir(step->target.c_str());
            } else if (step->backup.empty()) {
                ::unlink(step->target.c_str());
            } else {
                ::rename(step->backup.c_str(), step->target.c_str());
            }
        }
        m_steps.clear();
        *why = std::move(reason);
        return false;
    }

    const fs::path& m_folder;
    const Staging& m_staging;
    std::vector<Step> m_steps;
};

}  // namespace

bool unzipInto(const fs::path& archive, const fs::path& folder, const ZipLimits& limits, std::string* error,
               const std::atomic<bool>* stop) {
    std::string why;
    // Called right after why is set, here or by a helper. error may be null, in which case only
    // the false result tells of the failure.
    auto fail = [&] {
        if (error) *error = "cannot unpack " + archive.string() + ": " + why;
        return false;
    };
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        why = "the folder " + folder.string() + " is not there";
        return fail();
    }
    removeStaleStaging(folder);

    int openError = 0;
    // ZIP_CHECKCONS makes libzip test the archive's structure on opening, so an inconsistent one
    // fails here, before any entry is looked at.
    zip_t* za = zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &openError);
    if (!za) {
        zip_error_t zerr;
        zip_error_init_with_code(&zerr, openError);
        why = zip_error_strerror(&zerr);
        zip_error_fini(&zerr);
        return fail();
    }
    // The archive is only read, so it is discarded instead of closed, which would write back
    // changes. The staging folder is declared later and is therefore removed before the archive is
    // released.
    std::unique_ptr<zip_t, void (*)(zip_t*)> closer(za, zip_discard);

    const zip_int64_t count = zip_get_num_entries(za, 0);
    // Tested before the cast below, which would turn a negative count into a huge one.
    if (count < 0) {
        why = archiveError(za);
        return fail();
    }
    if (static_cast<std::uint64_t>(count) > limits.maxEntries) {
        why = "it holds more than " + std::to_string(limits.maxEntries) + " entries";
        return fail();
    }
    // Judged whole before the staging folder exists: a refused archive writes nothing at all.
    Unpacker unpacker{za, {}, limits, stop, &why};
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
        if (!unpacker.judge(i)) return fail();
    }
    auto staging = Staging::make(folder, &why);
    if (!staging) return fail();
    if (::mkdir(staging->fresh().c_str(), 0700) != 0) {
        why = "cannot make " + staging->fresh().string() + ": " + errnoText(errno);
        return fail();
    }
    unpacker.staged = staging->fresh();
    for (const Planned& entry : unpacker.plan) {
        if (!unpacker.write(entry)) return fail();
    }
    // The last look at the stop flag. Once the commit begins it either finishes or undoes itself,
    // and a stop no longer interrupts it.
    if (unpacker.stopped()) {
        why = "stopped";
        return fail();
    }
    Commit commit(folder, *staging);
    if (!commit.run(&why)) return fail();
    // Leaving the function destroys the staging, and with it the replaced files kept there as
    // backups; from here on the commit cannot be undone.
    return true;
}

// Passes no stop flag, so this call blocks until the archive is unpacked or refused.
bool extractZip(const fs::path& archive, const fs::path& folder, const Log& log, const ZipLimits& limits,
                Log::Where where) {
    std::string error;
    if (unzipInto(archive, folder, limits, &error)) return true;
    log.warning(kChannel, error, where);
    return false;
}

ZipExtractor::ZipExtractor(TaskQueue& completions, ZipLimits limits)
    : m_completions(completions), m_limits(limits) {}

ZipExtractor::~ZipExtractor() {
    // Set before the first join, so all threads wind down together instead of one after another.
    // The joins must finish while the members still exist, because the threads read m_limits,
    // m_stop and m_completions.
    m_stop = true;
    for (auto& job : m_jobs) job->thread.join();
}

// m_jobs has no lock, so this, runningCount and the destructor belong on one thread. Finished jobs
// are reaped on each call, which keeps their threads from piling up.
void ZipExtractor::extract(fs::path archive, fs::path folder, LifetimeToken owner, Done done) {
    reapFinished();
    auto job = std::make_unique<Job>();
    // Stays valid while the list changes because each job is allocated on its own. The thread uses
    // it only to set finished.
    Job* raw = job.get();
    LifetimeToken self = m_lifetime.token();
    raw->thread = std::thread([this, raw, self, archive = std::move(archive), folder = std::move(folder),
                               owner = std::move(owner), done = std::move(done)]() mutable {
        std::string error;
        const bool ok = unzipInto(archive, folder, m_limits, &error, &m_stop);
        // The queue outlives the extractor; the answer checks both owners when it runs.
        m_completions.post(
            [self, owner = std::move(owner), done = std::move(done), ok, error = std::move(error)] {
                if (self.alive() && owner.alive() && done) done(ok, error);
            });
        // Comes after the post, so a job that no longer counts as running has already queued its
        // answer, though done may not have run yet.
        raw->finished = true;
    });
    m_jobs.push_back(std::move(job));
}

std::size_t ZipExtractor::runningCount() const {
    std::size_t running = 0;
    for (const auto& job : m_jobs) running += !job->finished;
    return running;
}

// Joining hardly waits, since setting finished is the last thing the thread's function does. It is
// still required: destroying a joinable std::thread ends the program.
void ZipExtractor::reapFinished() {
    for (auto it = m_jobs.begin(); it != m_jobs.end();) {
        if ((*it)->finished) {
            (*it)->thread.join();
            it = m_jobs.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine
