#include "engine/display/picture_check.hpp"

namespace engine {

namespace {

std::string sizeText(std::int64_t width, std::int64_t height) {
    return std::to_string(width) + " by " + std::to_string(height);
}

}  // namespace

std::optional<ImageHeader> readPictureHeader(const std::filesystem::path& file, const PictureUse& use,
                                             std::string* error) {
    std::string why;
    std::optional<ImageHeader> header = readImageHeader(file, &why);
    if (!header) {
        // The reader names the file; the caller names it better (a download's temporary name
        // means nothing to whoever reads the log).
        const std::string named = "refusing the image " + file.string() + ": ";
        if (why.rfind(named, 0) == 0) why.erase(0, named.size());
        if (error) *error = why;
        return std::nullopt;
    }
    if (header->width > use.maxWidth || header->height > use.maxHeight) {
        if (error)
            *error = "it claims " + sizeText(header->width, header->height) + " pixels, more than " +
                     use.name + " may have (" + sizeText(use.maxWidth, use.maxHeight) + ")";
        return std::nullopt;
    }
    if (error) error->clear();
    return header;
}

PictureChecker::PictureChecker(TaskQueue& completions, ImageDecodeCheck decode)
    : m_completions(completions), m_decode(std::move(decode)) {}

PictureChecker::~PictureChecker() {
    for (auto& job : m_jobs) job->thread.join();
}

void PictureChecker::answer(LifetimeToken owner, Done done, bool ok, std::string why) {
    m_completions.post([self = m_lifetime.token(), owner = std::move(owner), done = std::move(done), ok,
                        why = std::move(why)] {
        if (self.alive() && owner.alive() && done) done(ok, why);
    });
}

void PictureChecker::check(std::filesystem::path file, PictureUse use, LifetimeToken owner, Done done) {
    reapFinished();
    std::string why;
    if (!readPictureHeader(file, use, &why)) {
        answer(std::move(owner), std::move(done), false, why.empty() ? "it is not there" : why);
        return;
    }
    if (!m_decode) {
        answer(std::move(owner), std::move(done), false, "nothing here can decode it");
        return;
    }
    auto job = std::make_unique<Job>();
    Job* raw = job.get();
    // The header bounds what the decode can take; off the frame thread it takes no frame.
    raw->thread = std::thread(
        [this, raw, file = std::move(file), owner = std::move(owner), done = std::move(done)]() mutable {
            std::string reason;
            // An owner gone before the decode starts needs no answer: skip the work.
            const bool ok = owner.alive() && m_decode(file, &reason);
            answer(std::move(owner), std::move(done), ok, std::move(reason));
            raw->finished = true;
        });
    m_jobs.push_back(std::move(job));
}

std::size_t PictureChecker::runningCount() const {
    std::size_t running = 0;
    for (const auto& job : m_jobs) running += !job->finished;
    return running;
}

void PictureChecker::reapFinished() {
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
