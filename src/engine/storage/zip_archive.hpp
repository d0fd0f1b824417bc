// Zip extraction for downloaded content: an archive unpacked into a folder, all or nothing.
//
// Archives come from the network, so the whole archive is judged before a byte of it is
// written: an absolute name, a ".." element, a link, a device or a pipe, a name kept for the
// folder's owner, more entries than the limit, or declared sizes over the limits (one entry, all
// of them, or an entry far larger than its compressed bytes) refuse the whole archive. The
// declared sizes are then held to as the bytes come out: an entry that gives more than it
// declared is refused at the first byte over. Entries are unpacked
// into a hidden staging folder inside the target folder and moved into place only when every
// one came out whole; a truncated, corrupt, encrypted or foreign file, a full disk or a clash
// with what is already there (a file where the archive has a folder, a folder of the target
// that is a link) leaves the folder exactly as it was. Files of the same names are replaced,
// everything else in the folder is left alone. A staging folder that a killed run left behind
// is cleared by the next unpacking into the same folder.
//
// Nothing throws. unzipInto answers false with one line saying why; extractZip logs that line
// once as a warning on channel "zip". ZipExtractor does the same work on a thread of its own
// and answers on the frame thread; it owns its threads, stops and joins them when it goes, and
// calls nothing afterwards. The task queue it answers through must outlive it.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/lifetime.hpp"
#include "engine/core/log.hpp"
#include "engine/core/task_queue.hpp"

namespace engine {

struct ZipLimits {
    // A content package's pictures and sounds come to tens of megabytes; an archive that
    // unpacks to more is a bomb, refused before it fills the disk.
    std::uint64_t maxTotalBytes = std::uint64_t{1} << 30;
    std::uint64_t maxEntries = 50000;
    // One picture or sound is a few megabytes.
    std::uint64_t maxEntryBytes = std::uint64_t{256} << 20;
    // Pictures and sounds hardly compress and text a few times over; deflate reaches about a
    // thousand to one only on runs of one byte, which is what a bomb is made of.
    std::uint64_t maxRatio = 100;
    // Below this an entry's ratio is not judged: a short file of repeated text compresses far
    // and fills nothing.
    std::uint64_t ratioFreeBytes = std::uint64_t{1} << 20;
    // Names at the top of the folder that its owner keeps there (the player's files): an entry
    // that would take one of them, its ".bad" copy or a temporary file of it (".NAME.tmp-"), or
    // anything below such a name, refuses the archive. Compared without regard to case, as a
    // file system may.
    std::vector<std::string> reservedNames;
};

// Unpacks archive into folder, which must exist; names inside the archive are kept, so
// "pkg/a.png" becomes folder/pkg/a.png. stop, when given and set, ends the work early as a
// failure ("stopped"), with the folder unchanged.
[[nodiscard]] bool unzipInto(const std::filesystem::path& archive, const std::filesystem::path& folder,
                             const ZipLimits& limits, std::string* error,
                             const std::atomic<bool>* stop = nullptr);

// unzipInto, its failure logged once as a warning on channel "zip" at the caller's position.
[[nodiscard]] bool extractZip(const std::filesystem::path& archive, const std::filesystem::path& folder,
                              const Log& log, const ZipLimits& limits = {},
                              Log::Where where = Log::Where::current());

// Unpacking off the frame thread: a large package would otherwise stall the frames while it
// comes out.
class ZipExtractor {
  public:
    // ok, and the reason when not.
    using Done = std::function<void(bool ok, const std::string& error)>;

    explicit ZipExtractor(TaskQueue& completions, ZipLimits limits = {});
    // Stops every unpacking at its next chunk and waits for it; no completion follows.
    ~ZipExtractor();
    ZipExtractor(const ZipExtractor&) = delete;
    ZipExtractor& operator=(const ZipExtractor&) = delete;

    // done runs from the completion queue, never inside this call, and only while owner lives.
    void extract(std::filesystem::path archive, std::filesystem::path folder, LifetimeToken owner, Done done);
    // Unpackings whose thread has not finished yet.
    std::size_t runningCount() const;

  private:
    struct Job {
        std::thread thread;
        std::atomic<bool> finished{false};
    };
    void reapFinished();

    TaskQueue& m_completions;
    ZipLimits m_limits;
    std::atomic<bool> m_stop{false};
    std::list<std::unique_ptr<Job>> m_jobs;
    Lifetime m_lifetime;
};

}  // namespace engine
