/*
 * Fetches a file over HTTP straight to its target, or a zip archive to the temporary directory,
 * from where it is copied beside its destination and unpacked. Control runs from download() to the
 * client's answer in finished() and, for archives, on through unpack() to the extractor's answer;
 * a stage either answers done or hands it on to the next. Two pieces of state link the stages:
 * m_current is the transfer cancel() can still stop, and m_unpacking holds the archives that have
 * yet to be deleted.
 */
#include "template_levels/downloader.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/storage/storage.hpp"
#include "foundation/persistence/file_helper.hpp"
#include "foundation/persistence/state.hpp"
#include "foundation/persistence/user_data.hpp"
#include "template_levels/daily_free_level.hpp"
#include "template_levels/levels.hpp"
#include "template_levels/package_handler.hpp"

namespace tmpl {

namespace fs = std::filesystem;

namespace {

std::string errnoText(int err) {
    return std::error_code(err, std::generic_category()).message();
}

// 200 and 299 pass; 304 and 404 do not. With isError set the status is not looked at.
bool is2xx(const engine::HttpResponse& r) {
    return !r.isError && r.status >= 200 && r.status < 300;
}

// The error_code overload does not throw, and a file that is already gone is no error, so this can
// run on any clean-up path, the destructor included.
void removeQuietly(const fs::path& path) {
    std::error_code ec;
    fs::remove(path, ec);
}

}  // namespace

// The names taken from constants follow a rename by themselves; the literal ones must be changed
// here by hand, or a package could unpack over the renamed file.
std::vector<std::string> gameFiles() {
    return {foundation::UserData::kFile,
            foundation::StateStore::kFile,
            "gdpr.json",
            "house.json",
            "promotion.json",
            "tmp.json",
            "promo1.png",
            "promo2.png",
            Levels::kStateFile,
            DailyFreeLevel::kStateFile,
            DailyFreeLevel::kConfigFile,
            "DailyFree",
            PackageHandler::kSavedFile};
}

bool copyFile(const fs::path& from, const fs::path& to, foundation::Logger& logger) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        logger.error(Downloader::kChannel, "File error: " + from.string() + ": " + errnoText(errno));
        return false;
    }
    // O_NOFOLLOW: a link planted under the archive's name must not send the bytes elsewhere;
    // O_NONBLOCK: nor may a pipe of that name hold the frame waiting for a reader.
    const int out =
        ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    // A symbolic link under the name, or a pipe nobody reads, fails to open and ends here. Nothing
    // is removed, since what stands there was not made by this copy.
    if (out < 0) {
        logger.error(Downloader::kChannel, "File error: " + to.string() + ": " + errnoText(errno));
        ::close(in);
        return false;
    }
    // Only a file is ours to fill, and to remove again when the copy fails.
    struct stat st {};
    // Asks the descriptor, not the path, so the answer is about the very thing that was opened. A
    // pipe that has a reader opens without error and is turned away here, left in place.
    if (::fstat(out, &st) != 0 || !S_ISREG(st.st_mode)) {
        logger.error(Downloader::kChannel, "File error: " + to.string() + ": not a regular file");
        ::close(in);
        ::close(out);
        return false;
    }
    std::vector<char> buffer(64 * 1024);
    std::size_t copied = 0;
    const char* failure = nullptr;
    // One buffer at a time: 150000 bytes can arrive as 65536, 65536 and 18928, then a read of 0
    // ends the loop.
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        // A signal interrupted the read before any byte came; that is no failure, so it is tried
        // again.
        if (n < 0 && errno == EINTR) continue;
        // End of file before the first byte counts as a failure too, so an empty source never
        // passes for a copied archive; copied is kept for this test.
        if (n < 0 || (n == 0 && copied == 0)) {
            failure = "Read error!";
            break;
        }
        if (n == 0) break;
        if (!engine::writeAll(out, {buffer.data(), static_cast<std::size_t>(n)})) {
            failure = "Write error!";
            break;
        }
        copied += static_cast<std::size_t>(n);
    }
    ::close(in);
    // close() stands first in the condition so that it runs even after a failure. It can report a
    // write error the system had held back, which also makes the copy worthless; an earlier reason
    // is not replaced.
    if (::close(out) != 0 && !failure) failure = "Write error!";
    if (failure) {
        logger.error(Downloader::kChannel, failure);
        removeQuietly(to);
        return false;
    }
    return true;
}

Downloader::Downloader(engine::HttpClient& http, engine::TaskQueue& completions,
                       const engine::Storage& storage, foundation::Logger& logger, DownloaderDef def)
    : m_http(http),
      m_completions(completions),
      m_storage(storage),
      m_logger(logger),
      m_def(def),
      m_extractor(std::make_unique<engine::ZipExtractor>(completions, def.unzip)) {}

Downloader::~Downloader() {
    // The unpacking stops first, so that the archives it was reading can go.
    m_extractor.reset();
    // These are the archives whose unpacking has not answered yet. Their callbacks, which would
    // have deleted them, no longer come.
    for (const auto& archive : m_unpacking) removeQuietly(archive);
}

void Downloader::download(const std::string& url, engine::BaseDir base, const std::string& name,
                          Completion done, Progress progress, bool compressed) {
    m_logger.debug(kChannel, "DOWNLOAD", url);
    // The name comes with the package list and makes paths in two folders: one plain name only.
    if (!foundation::FileHelper::isPlainName(name) || !foundation::FileHelper::isPlainName(name + ".zip")) {
        m_logger.error(kChannel, "refusing the file name \"" + name + "\": it must be one plain name");
        // Posted rather than called here, so a caller never sees done run before download() has
        // returned.
        failLater(std::move(done));
        return;
    }
    // unpack() builds the temporary path again from the same name, so the two expressions must
    // stay alike.
    const fs::path target = compressed ? m_storage.pathFor(name + ".zip", engine::BaseDir::Temporary)
                                       : m_storage.pathFor(name, base);
    if (target.empty()) {  // the storage said why
        failLater(std::move(done));
        return;
    }
    engine::HttpRequest request{.method = "GET",
                                .url = url,
                                .connectTimeoutS = m_def.connectTimeoutS,
                                .totalTimeoutS = m_def.totalTimeoutS,
                                .maxBytes = m_def.maxBytes};
    engine::HttpProgress onProgress;
    if (progress) {
        onProgress = [this, progress](const engine::DownloadProgress& p) {
            // Without the expected size (or with none to come) there is no share to report.
            if (!p.total || *p.total == 0) return;
            // 3 MB received of 12 MB gives 0.25. The total was checked for zero above, as it is
            // the divisor.
            const double fraction = static_cast<double>(p.received) / static_cast<double>(*p.total);
            m_logger.dump(kChannel, "DOWNLOAD PROGRESS: " + foundation::textOf(fraction));
            progress(fraction);
        };
    }
    // The id is known only once the request exists; the completion reads it from here.
    auto id = std::make_shared<engine::RequestId>();
    *id = m_http.download(
        std::move(request), target, m_lifetime.token(),
        [this, id, url, base, name, done = std::move(done),
         compressed](const engine::HttpResponse& response) {
            finished(*id, response, url, base, name, done, compressed);
        },
        std::move(onProgress));
    // Replaces the id of a transfer still running without cancelling it; from here on cancel()
    // acts on the new one.
    m_current = *id;
}

void Downloader::cancel() {
    // finished() clears the id before unpacking starts, so a call during unpacking, or a second
    // call in a row, ends here.
    if (!m_current) return;
    m_http.cancel(*m_current);
    m_current.reset();
}

void Downloader::finished(engine::RequestId id, const engine::HttpResponse& response, const std::string& url,
                          engine::BaseDir base, const std::string& name, const Completion& done,
                          bool compressed) {
    // Only this download's handle is forgotten: a newer one stays current.
    if (m_current == id) m_current.reset();
    if (!is2xx(response)) {
        m_logger.error(kChannel, "Network error - download failed: " +
                                     (response.isError ? response.errorMessage
                                                       : "status " + std::to_string(response.status)));
        m_logger.debug(kChannel, "DOWNLOAD FAILED", url);
        // The finished id is already forgotten, so done may start the next download from inside
        // this call.
        if (done) done(false);
        return;
    }
    // The client wrote a plain file directly to its target, so there is nothing left to move.
    if (!compressed) {
        m_logger.debug(kChannel, "DOWNLOAD COMPLETE", url);
        if (done) done(true);
        return;
    }
    unpack(url, base, name, done);
}

void Downloader::unpack(const std::string& url, engine::BaseDir base, const std::string& name,
                        const Completion& done) {
    const fs::path temp = m_storage.pathFor(name + ".zip", engine::BaseDir::Temporary);
    const fs::path archive = m_storage.pathFor(name + ".zip", base);
    const fs::path folder = m_storage.pathFor("", base);
    // An empty path means the storage could not give one; the copy is then skipped and counts as
    // failed.
    const bool moved = !archive.empty() && copyFile(temp, archive, m_logger);
    // Goes before the result is looked at, so the temporary file is removed on both paths.
    removeQuietly(temp);
    if (!moved) {
        m_logger.debug(kChannel, "MOVE FAILED", url);
        if (done) done(false);
        return;
    }
    // Listed before the extractor starts, so the destructor finds the archive if no answer comes.
    m_unpacking.push_back(archive);
    // The callback outlives this call, so it holds its own copies of archive and done.
    m_extractor->extract(archive, folder, m_lifetime.token(),
                         [this, archive, done](bool ok, const std::string& error) {
                             // Deleted and taken off the list before done runs, so done finds the
                             // folder without the archive.
                             removeQuietly(archive);
                             std::erase(m_unpacking, archive);
                             if (!ok) m_logger.error(kChannel, "Failed to unzip pack", error);
                             if (done) done(ok);
                         });
}

void Downloader::failLater(Completion done) {
    if (!done) return;
    // The guard ties the posted call to this object's lifetime: once the downloader has gone, it
    // does nothing.
    m_completions.post(m_lifetime.token().guard([done = std::move(done)] { done(false); }));
}

}  // namespace tmpl
