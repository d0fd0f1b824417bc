// Whether a downloaded file is a picture the game may keep for its use. A download is only
// bytes: a server may answer 200 with an error page, a truncated file or a small PNG that
// claims a picture hundreds of megabytes large once decoded. The use decides the most pixels
// a picture may have, read from its header before anything decodes it; then the whole file is
// decoded once, on a thread of its own so that the frames go on meanwhile, and the pixels are
// dropped: only a file that came through may be kept.
//
// PictureChecker decodes on one thread of its own, one file after another, so that a catalogue
// naming a thousand pictures makes a queue, not a thousand threads; it stops and joins the
// thread when it goes, dropping the checks not yet made. A check's answer comes from the
// completion queue (never inside check()) and only while both the checker and the check's owner
// live; a check whose owner has gone is skipped. The queue must outlive the checker. Nothing
// throws: a refusal is a reason in one line.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "engine/core/lifetime.hpp"
#include "engine/core/task_queue.hpp"
#include "engine/display/render_backend.hpp"
#include "engine/storage/image_header.hpp"

namespace engine {

// What a downloaded picture is drawn as, and the most pixels it may have for that.
struct PictureUse {
    const char* name;
    std::int64_t maxWidth;
    std::int64_t maxHeight;
};

// An icon or a tile: the largest it is drawn, at scale 4.
inline constexpr PictureUse kIconPicture{"an icon or tile", 1024, 1024};
// A picture that fills the screen, at scale 4.
inline constexpr PictureUse kFullScreenPicture{"a full-screen picture", 4096, 4096};

// The header of file when it is a PNG or JPEG within the use's cap. Otherwise nullopt and, in
// error, why (without the file's name, which the caller knows best); empty for a missing file.
[[nodiscard]] std::optional<ImageHeader> readPictureHeader(const std::filesystem::path& file,
                                                           const PictureUse& use, std::string* error);

class PictureChecker {
  public:
    // ok, and the reason when not.
    using Done = std::function<void(bool ok, const std::string& why)>;

    // decode is called on the checker's thread; empty, no file passes (nothing can vouch for it).
    PictureChecker(TaskQueue& completions, ImageDecodeCheck decode);
    // Waits for the decode under way; no answer follows.
    ~PictureChecker();
    PictureChecker(const PictureChecker&) = delete;
    PictureChecker& operator=(const PictureChecker&) = delete;

    // The header at once, then the decode on a thread; done runs from the completion queue.
    void check(std::filesystem::path file, PictureUse use, LifetimeToken owner, Done done);
    // Checks handed to the thread and not decoded yet, the one under way included.
    std::size_t runningCount() const;

  private:
    struct Job {
        std::filesystem::path file;
        LifetimeToken owner;
        Done done;
    };
    void run();
    void answer(LifetimeToken owner, Done done, bool ok, std::string why);

    TaskQueue& m_completions;
    const ImageDecodeCheck m_decode;
    Lifetime m_lifetime;
    const LifetimeToken m_self;  // taken once, so the thread never touches m_lifetime
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;      // under m_mutex
    std::size_t m_underWay = 0;  // under m_mutex
    bool m_stop = false;         // under m_mutex
    std::thread m_thread;        // started at the first decode
};

}  // namespace engine
