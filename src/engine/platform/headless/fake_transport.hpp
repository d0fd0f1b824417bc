// The scripted twin of the HTTP transport, for unit tests. Every request started is logged as
// sent (method, URL without its fragment, headers, body) and answered from the script:
// first the queue (answer / fail / stall / push, one entry per request, in order), then the
// route with the longest matching URL prefix, then the default (200 with an empty body unless
// setDefault says otherwise). With setNetwork(false), hasNetwork answers false and every
// request fails with "no network", as a device without a connection would.
//
// Answers come out of poll() only, at the first poll after start (a stalled one never, until it
// is cancelled), so the client's frame step decides when they arrive. A download's body is
// written to the file the client gave, with one progress report before it finishes. The fake
// owns its script and log; nothing fails.
#pragma once

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/net/http_client.hpp"

namespace engine {

class FakeTransport final : public HttpTransport {
  public:
    struct Answer {
        bool isError = false;
        int status = 200;
        std::string body;
        HttpHeaders headers;
        std::string errorMessage;
        bool stall = false;  // never finishes

        static Answer ok(int status, std::string body = {}, HttpHeaders headers = {}) {
            return {.status = status, .body = std::move(body), .headers = std::move(headers)};
        }
        static Answer failure(std::string message) {
            return {.isError = true, .status = 0, .errorMessage = std::move(message)};
        }
        static Answer stalled() { return {.status = 0, .stall = true}; }
    };

    // Queue entries, each answering one request.
    void push(Answer answer) { m_queue.push_back(std::move(answer)); }
    void answer(int status, std::string body = {}, HttpHeaders headers = {}) {
        push(Answer::ok(status, std::move(body), std::move(headers)));
    }
    void fail(std::string message) { push(Answer::failure(std::move(message))); }
    void stall() { push(Answer::stalled()); }
    // Every request whose URL (fragment stripped) starts with prefix, while the queue is empty;
    // the same prefix again replaces its answer.
    void route(std::string urlPrefix, Answer answer);
    void setDefault(Answer answer) { m_default = std::move(answer); }
    void setNetwork(bool on) { m_network = on; }

    // Every request started, as it went on the wire.
    const std::vector<HttpRequest>& requests() const { return m_requests; }
    // Keys started and neither finished nor cancelled (stalled ones stay until cancelled).
    size_t inFlight() const { return m_active.size(); }
    size_t cancelledCount() const { return m_cancelled; }

    void start(uint64_t key, const HttpRequest& request, const std::filesystem::path* downloadTo) override;
    void cancel(uint64_t key) override;
    std::vector<Finished> poll(std::vector<std::pair<uint64_t, DownloadProgress>>& progress) override;
    bool hasNetwork() const override { return m_network; }

  private:
    struct Active {
        uint64_t key;
        Answer answer;
        std::optional<std::filesystem::path> downloadTo;
    };
    Answer pick(const std::string& url);

    std::deque<Answer> m_queue;
    std::vector<std::pair<std::string, Answer>> m_routes;
    Answer m_default = Answer::ok(200);
    bool m_network = true;
    std::vector<HttpRequest> m_requests;
    std::vector<Active> m_active;
    size_t m_cancelled = 0;
};

}  // namespace engine
