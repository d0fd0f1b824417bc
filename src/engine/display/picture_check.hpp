// Whether a downloaded file is a picture the game may keep for its use. A download is only
// bytes: a server may answer 200 with an error page, a truncated file or a small PNG that
// claims a picture hundreds of megabytes large once decoded. The use decides the most pixels
// a picture may have, read from its header before anything decodes it; then the whole file is
// decoded once, on a thread of its own so that the frames go on meanwhile, and the pixels are
// dropped: only a file that came through may be kept.
//
// PictureChecker owns its threads and joins them when it goes; a check's answer comes from the
// completion queue (never inside check()) and only while both the checker and the check's owner
// live. The queue must outlive the checker. Nothing throws: a refusal is a reason in one line.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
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

    // decode is called on the checker's threads; empty, no file passes (nothing can vouch for it).
    PictureChecker(TaskQueue& completions, ImageDecodeCheck decode);
    // Waits for the decodes under way; no answer follows.
    ~PictureChecker();
    PictureChecker(const PictureChecker&) = delete;
    PictureChecker& operator=(const PictureChecker&) = delete;

    // The header at once, then the decode on a thread; done runs from the completion queue.
    void check(std::filesystem::path file, PictureUse use, LifetimeToken owner, Done done);
    // Checks whose thread has not finished yet.
    std::size_t runningCount() const;

  private:
    struct Job {
        std::thread thread;
        std::atomic<bool> finished{false};
    };
    void reapFinished();
    void answer(LifetimeToken owner, Done done, bool ok, std::string why);

    TaskQueue& m_completions;
    ImageDecodeCheck m_decode;
    std::list<std::unique_ptr<Job>> m_jobs;
    Lifetime m_lifetime;
};

}  // namespace engine
