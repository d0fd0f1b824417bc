/*
 * Carries requests to a transport and its answers back to callbacks, once a frame. start() stores
 * each request under a RequestId and maps the transport's key to that id; step() cancels requests
 * whose owner is gone, polls the transport, then delivers progress and results. A download is
 * written to a temporary file and renamed onto its target only after a 2xx answer. Callbacks may
 * cancel requests or destroy the client, so step() looks each key up afresh and checks its own
 * lifetime after each one.
 */
#include "engine/net/http_client.hpp"

#include <atomic>
#include <chrono>
#include <system_error>

#include <unistd.h>

#include "engine/net/url.hpp"

namespace engine {

namespace {

constexpr std::string_view kChannel = "net";

// ".NAME.tmp-XXXXXX" beside the target: the shape Storage::removeStaleTempFiles clears, so a
// download cut short by the process dying does not stay behind for ever.
std::filesystem::path tempPathFor(const std::filesystem::path& target, uint64_t key) {
    static constexpr std::string_view kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::atomic<uint64_t> counter{0};
    // Clock, process id, key and counter are mixed so that names made at the same moment still
    // tend to differ.
    uint64_t seed = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                    (static_cast<uint64_t>(::getpid()) << 40) ^ (key * 0x9E3779B97F4A7C15ull) ^ counter++;
    std::string suffix;
    for (int i = 0; i < 6; ++i) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        suffix += kAlphabet[(seed >> 33) % kAlphabet.size()];
    }
    // Staying in the target's folder keeps the final rename within one file system. "/a/b.zip"
    // becomes "/a/.b.zip.tmp-" plus six characters.
    return target.parent_path() / ("." + target.filename().string() + ".tmp-" + suffix);
}

void removeQuietly(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
}

bool is2xx(const HttpResponse& r) {
    return !r.isError && r.status >= 200 && r.status < 300;
}

}  // namespace

HttpClient::HttpClient(FrameSteps& frameSteps, const Log& log, std::unique_ptr<HttpTransport> transport)
    : m_log(log), m_transport(std::move(transport)) {
    m_step = frameSteps.add([this](double) { step(); });
}

HttpClient::~HttpClient() {
    // The frame step goes first, so step() cannot run on a half-destroyed client. No callback is
    // called for what is still pending.
    m_step.reset();
    for (auto& [key, id] : m_byKey) {
        m_transport->cancel(key);
        if (Pending* p = m_pending.find(id); p && p->target) removeQuietly(p->temp);
    }
}

RequestId HttpClient::request(HttpRequest request, LifetimeToken owner, HttpDone done) {
    return start(std::move(request), std::nullopt, std::move(owner), std::move(done), {});
}

RequestId HttpClient::download(HttpRequest request, std::filesystem::path target, LifetimeToken owner,
                               HttpDone done, HttpProgress progress) {
    return start(std::move(request), std::move(target), std::move(owner), std::move(done),
                 std::move(progress));
}

RequestId HttpClient::start(HttpRequest request, std::optional<std::filesystem::path> target,
                            LifetimeToken owner, HttpDone done, HttpProgress progress) {
    Pending pending;
    pending.key = ++m_nextKey;
    pending.method = request.method;
    pending.url = request.url;
    pending.owner = std::move(owner);
    pending.done = std::move(done);
    pending.progress = std::move(progress);
    if (target) {
        pending.temp = tempPathFor(*target, pending.key);
        pending.target = std::move(target);
    }
    const uint64_t key = pending.key;
    // Copied now because pending is moved into the table before the transport needs the path.
    const std::filesystem::path temp = pending.temp;
    const bool isDownload = pending.target.has_value();
    RequestId id = m_pending.insert(std::move(pending));
    m_byKey.emplace(key, id);
    m_transport->start(key, request, isDownload ? &temp : nullptr);
    return id;
}

void HttpClient::cancel(RequestId id) {
    Pending* p = m_pending.find(id);
    if (!p) return;
    // The transport lets go of the file before drop() deletes it. The done callback is not called;
    // an id already finished or cancelled is ignored above.
    m_transport->cancel(p->key);
    drop(id);
}

void HttpClient::drop(RequestId id) {
    Pending* p = m_pending.find(id);
    if (!p) return;
    if (p->target) removeQuietly(p->temp);
    m_byKey.erase(p->key);
    m_pending.erase(id);
}

bool HttpClient::hasNetwork() const {
    return m_transport->hasNetwork();
}

bool HttpClient::canReach(std::string_view url) const {
    return isLoopbackUrl(url) || hasNetwork();
}

size_t HttpClient::pendingCount() const {
    return m_pending.size();
}

void HttpClient::step() {
    // Owners that went since the last frame: nothing of theirs is carried further.
    std::vector<RequestId> orphans;
    // Ids are collected first because cancel() erases from m_byKey, which would break this loop's
    // iterator.
    for (auto& [key, id] : m_byKey) {
        if (const Pending* p = m_pending.find(id); p && !p->owner.alive()) orphans.push_back(id);
    }
    for (RequestId id : orphans) cancel(id);

    std::vector<std::pair<uint64_t, DownloadProgress>> progress;
    std::vector<HttpTransport::Finished> finished = m_transport->poll(progress);
    // A local token, so it can still be asked after a callback has destroyed the client and its
    // members.
    LifetimeToken alive = m_lifetime.token();

    for (auto& [key, value] : progress) {
        auto it = m_byKey.find(key);
        if (it == m_byKey.end()) continue;
        Pending* p = m_pending.find(it->second);
        if (!p || !p->progress || !p->owner.alive()) continue;
        HttpProgress fn = p->progress;  // the callback may cancel its own request
        fn(value);
        if (!alive) return;
    }

    for (auto& [key, response] : finished) {
        auto it = m_byKey.find(key);
        if (it == m_byKey.end()) continue;  // cancelled by an earlier callback of this frame
        RequestId id = it->second;
        // Taken out of both tables before the callback runs: inside done the request no longer
        // counts as pending, and cancelling its id does nothing.
        Pending pending = std::move(*m_pending.find(id));
        m_byKey.erase(it);
        m_pending.erase(id);
        // Runs before the owner check, so the temporary file is moved or removed even if the owner
        // died during this frame.
        finish(pending, response);
        if (!pending.owner.alive() || !pending.done) continue;
        pending.done(response);
        if (!alive) return;
    }
}

void HttpClient::finish(Pending& pending, HttpResponse& response) {
    response.url = pending.url;
    if (pending.target) {
        response.body.clear();
        // A 404 removes the temporary file and leaves any older target untouched, yet isError
        // stays false; the caller must look at the status.
        if (is2xx(response)) {
            std::error_code ec;
            // Replaces an existing target in one step. A failure here turns a good answer into an
            // error.
            std::filesystem::rename(pending.temp, *pending.target, ec);
            if (ec) {
                removeQuietly(pending.temp);
                response.isError = true;
                response.errorMessage = "cannot move the download into place at " + pending.target->string() +
                                        ": " + ec.message();
            }
        } else {
            removeQuietly(pending.temp);
        }
    }
    if (response.isError) {
        m_log.warning(kChannel,
                      pending.method + " " + urlForLog(pending.url) + " failed: " + response.errorMessage);
    }
}

}  // namespace engine
