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
    : m_completions(completions), m_decode(std::move(decode)), m_self(m_lifetime.token()) {}

PictureChecker::~PictureChecker() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        m_jobs.clear();
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

void PictureChecker::answer(LifetimeToken owner, Done done, bool ok, std::string why) {
    m_completions.post(
        [self = m_self, owner = std::move(owner), done = std::move(done), ok, why = std::move(why)] {
            if (self.alive() && owner.alive() && done) done(ok, why);
        });
}

void PictureChecker::check(std::filesystem::path file, PictureUse use, LifetimeToken owner, Done done) {
    std::string why;
    if (!readPictureHeader(file, use, &why)) {
        answer(std::move(owner), std::move(done), false, why.empty() ? "it is not there" : why);
        return;
    }
    if (!m_decode) {
        answer(std::move(owner), std::move(done), false, "nothing here can decode it");
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back({std::move(file), std::move(owner), std::move(done)});
    }
    // The header bounds what each decode takes; off the frame thread it takes no frame.
    if (!m_thread.joinable()) m_thread = std::thread([this] { run(); });
    m_wake.notify_one();
}

void PictureChecker::run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [&] { return m_stop || !m_jobs.empty(); });
        if (m_stop) return;
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        ++m_underWay;
        lock.unlock();
        // An owner gone before its turn needs no decode. The answer goes to the queue even
        // so: whatever the callback holds is let go on the frame thread, where it was made.
        std::string why;
        const bool ok = job.owner.alive() && m_decode(job.file, &why);
        answer(std::move(job.owner), std::move(job.done), ok, std::move(why));
        lock.lock();
        --m_underWay;
    }
}

std::size_t PictureChecker::runningCount() const {
    std::lock_guard lock(m_mutex);
    return m_jobs.size() + m_underWay;
}

}  // namespace engine
