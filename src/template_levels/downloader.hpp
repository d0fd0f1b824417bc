// The template's downloader (`downloader`): one download at a time into a file of one of the
// app's writable directories, with progress, and for zip archives unpacking in place. Log
// channel "DOWNLOADER".
//
// It refers to the HTTP client, the completion queue, the storage and the logger it is given,
// which must outlive it; it owns its unpacking thread. Its completions come from the frame
// step, never inside download(), and only while it lives: destroying it drops the transfer and
// the unpacking without a call.
//
// How it fails: every failure is one line and a completion with false. A download fails when
// no answer comes or the answer is not a 2xx (an error page is never kept as the file). A
// file name that is not one plain name (a "/", "..", an absolute path) is refused before
// anything is fetched. An archive that cannot be moved or unpacked leaves nothing of itself:
// unpacking is all or nothing (engine/storage/zip_archive.hpp) and the archive is removed
// whatever the outcome. An archive with an entry that would take the place of one of the
// game's own files is refused whole.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/lifetime.hpp"
#include "engine/core/task_queue.hpp"
#include "engine/engine_fwd.hpp"
#include "engine/net/http_client.hpp"
#include "engine/storage/base_dir.hpp"
#include "engine/storage/zip_archive.hpp"
#include "foundation/log/logger.hpp"

namespace tmpl {

// The files the game writes into its folders (the player's data, state, consent, level
// records, promotion and daily-picture files, the package list): a package unpacks beside them,
// never over them. The ads' and telemetry's names are written out here, as this layer cannot
// see those modules.
std::vector<std::string> gameFiles();

struct DownloaderDef {
    // A package of pictures and sounds is far larger than the client's default cap for answers,
    // and may take minutes on a slow line.
    std::size_t maxBytes = std::size_t{512} << 20;
    double connectTimeoutS = 15;
    double totalTimeoutS = 30 * 60;
    engine::ZipLimits unzip{.reservedNames = gameFiles()};
};

class Downloader {
  public:
    static constexpr const char* kChannel = "DOWNLOADER";

    using Completion = std::function<void(bool ok)>;
    // The share of the download that has arrived, from 0 to 1.
    using Progress = std::function<void(double fraction)>;

    Downloader(engine::HttpClient& http, engine::TaskQueue& completions, const engine::Storage& storage,
               foundation::Logger& logger, DownloaderDef def = {});
    ~Downloader();
    Downloader(const Downloader&) = delete;
    Downloader& operator=(const Downloader&) = delete;

    // Fetches url into name in the base directory. Compressed: the archive goes to the
    // temporary directory as name + ".zip", is moved beside its destination, unpacked into the
    // base directory (names inside it kept) and removed. The new download becomes the current
    // one, the one cancel() acts on.
    void download(const std::string& url, engine::BaseDir base, const std::string& name, Completion done,
                  Progress progress = {}, bool compressed = false);
    // Cancels the current download, if any, and forgets it: no completion follows. An archive
    // already being unpacked is no longer a download and finishes.
    void cancel();

    bool hasCurrentDownload() const { return m_current.has_value(); }

  private:
    void finished(engine::RequestId id, const engine::HttpResponse& response, const std::string& url,
                  engine::BaseDir base, const std::string& name, const Completion& done, bool compressed);
    void unpack(const std::string& url, engine::BaseDir base, const std::string& name,
                const Completion& done);
    // Answers done(false) from the completion queue, as a failed transfer would.
    void failLater(Completion done);

    engine::HttpClient& m_http;
    engine::TaskQueue& m_completions;
    const engine::Storage& m_storage;
    foundation::Logger& m_logger;
    DownloaderDef m_def;
    std::optional<engine::RequestId> m_current;
    // Archives waiting for their unpacking; removed when it ends or when the downloader goes.
    std::vector<std::filesystem::path> m_unpacking;
    engine::Lifetime m_lifetime;
    std::unique_ptr<engine::ZipExtractor> m_extractor;
};

// Copies from into to byte for byte; false with one error line on channel "DOWNLOADER" ("File
// error: " and the system's reason when a file does not open, "Read error!" when the source
// gives nothing, "Write error!" when a write fails), and then no part of to is left.
[[nodiscard]] bool copyFile(const std::filesystem::path& from, const std::filesystem::path& to,
                            foundation::Logger& logger);

}  // namespace tmpl
