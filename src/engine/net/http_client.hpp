// The game's HTTP client: requests (method, headers, body) and downloads to a file, carried by
// a transport (libcurl, or a scripted fake in tests) that the client polls once a frame.
//
// Contract:
// - Completions and progress are delivered from the client's frame step only, never inside
//   request() or download(); a callback may start or cancel requests.
// - Every request has an owner (a LifetimeToken). When the owner has gone, the transfer is
//   cancelled and its completion dropped; cancel(id) does the same at once. Destroying the
//   client cancels everything and calls nothing.
// - A completion is an error only when no HTTP response came (refused, dropped, time-out, size
//   cap, too many redirects, a scheme other than http or https, a bad URL). Any status, 500
//   included, is a response with isError false.
// - The URL's "#fragment" is never sent; the completion's url is the request's URL as given.
// - A download is written to a temporary file in the target's folder and renamed over the
//   target only on a 2xx status; otherwise the temporary file is removed and the old target
//   stays. A download's response body is empty (the bytes went to the file); a 2xx whose file
//   cannot be moved into place completes as an error.
// - Each failure is logged once, as a warning on channel "net", naming the method and the URL
//   without its query (a query can carry keys).
// The frame steps and the log must outlive the client.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/frame_step.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/lifetime.hpp"
#include "engine/core/listener_list.hpp"
#include "engine/core/log.hpp"
#include "engine/core/slot_map.hpp"

namespace engine {

struct RequestTag;
using RequestId = Id<RequestTag>;

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string method = "GET";
    std::string url;  // may carry a "#fragment": never sent
    HttpHeaders headers;
    std::string body;
    // A POST that carries nothing at all: no body and no Content-Type or Content-Length for one
    // (some services read a body header as a body to parse).
    bool bodyless = false;
    double connectTimeoutS = 10, totalTimeoutS = 30;
    size_t maxBytes = 4 * 1024 * 1024;  // larger answers end as an error
};

struct HttpResponse {
    bool isError = false;  // true ONLY when no HTTP response came
    int status = 0;        // any status is a response: 500 is not an error
    std::string url;       // the request's URL as given, fragment included
    std::string body;
    HttpHeaders headers;       // of the last response when redirected; names as the server sent them
    std::string errorMessage;  // when isError
};

struct DownloadProgress {
    size_t received = 0;
    std::optional<size_t> total;  // when the server said how much
};

using HttpDone = std::function<void(const HttpResponse&)>;
using HttpProgress = std::function<void(const DownloadProgress&)>;

// What carries requests: libcurl (real) or a scripted fake (tests). Polled once a frame, on the
// frame thread. A transport reports a started transfer only from poll(), never from start(),
// and never reports a cancelled one.
class HttpTransport {
  public:
    virtual ~HttpTransport() = default;
    // downloadTo, when given, is where the body goes instead of the response (the client's
    // temporary file; the client renames or removes it).
    virtual void start(uint64_t key, const HttpRequest& request, const std::filesystem::path* downloadTo) = 0;
    virtual void cancel(uint64_t key) = 0;
    // Finished transfers since the last poll (and progress of downloads).
    struct Finished {
        uint64_t key;
        HttpResponse response;
    };
    virtual std::vector<Finished> poll(std::vector<std::pair<uint64_t, DownloadProgress>>& progress) = 0;
    virtual bool hasNetwork() const = 0;
};

class HttpClient {
  public:
    // Registers one frame step; completions are delivered from it only.
    HttpClient(FrameSteps& frameSteps, const Log& log, std::unique_ptr<HttpTransport> transport);
    ~HttpClient();  // cancels everything, nothing fires
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // `owner` guards the completion: when it has expired, the completion is dropped (and the
    // transfer cancelled).
    RequestId request(HttpRequest request, LifetimeToken owner, HttpDone done);
    // Writes to a temporary name in target's folder; renamed over target only on a 2xx status.
    RequestId download(HttpRequest request, std::filesystem::path target, LifetimeToken owner, HttpDone done,
                       HttpProgress progress = {});
    void cancel(RequestId id);  // no completion afterwards; an unknown or finished id is ignored
    bool hasNetwork() const;
    // Whether a request to url can go out: a loopback host (127.x, ::1, localhost) needs no
    // network interface, anything else needs hasNetwork().
    bool canReach(std::string_view url) const;
    // Requests started and neither completed, cancelled nor dropped with their owner.
    size_t pendingCount() const;

    // The transport, for tests that script it.
    HttpTransport& transport() { return *m_transport; }

  private:
    struct Pending {
        uint64_t key = 0;
        std::string method;
        std::string url;
        LifetimeToken owner;
        HttpDone done;
        HttpProgress progress;
        std::optional<std::filesystem::path> target;
        std::filesystem::path temp;
    };

    RequestId start(HttpRequest request, std::optional<std::filesystem::path> target, LifetimeToken owner,
                    HttpDone done, HttpProgress progress);
    void step();
    void finish(Pending& pending, HttpResponse& response);
    void drop(RequestId id);

    const Log& m_log;
    std::unique_ptr<HttpTransport> m_transport;
    SlotMap<RequestTag, Pending> m_pending;
    std::unordered_map<uint64_t, RequestId> m_byKey;
    uint64_t m_nextKey = 0;
    Lifetime m_lifetime;  // a callback that destroys the client ends the step
    Subscription m_step;
};

}  // namespace engine
