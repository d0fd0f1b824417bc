/*
 * Answers HTTP requests from a script instead of a network. start() logs the request and picks its
 * answer at once, poll() later turns the waiting entries into responses, and cancel() drops an
 * entry before that. Since the answer is settled at start, changing the routes, the queue or the
 * network state afterwards does not touch requests under way.
 */
#include "engine/platform/headless/fake_transport.hpp"

#include <algorithm>
#include <fstream>

#include "engine/net/url.hpp"

namespace engine {

void FakeTransport::route(std::string urlPrefix, Answer answer) {
    for (auto& [prefix, a] : m_routes) {
        if (prefix == urlPrefix) {
            a = std::move(answer);
            return;
        }
    }
    m_routes.emplace_back(std::move(urlPrefix), std::move(answer));
}

FakeTransport::Answer FakeTransport::pick(const std::string& url) {
    // Asked before the queue, so a request made without a network uses up no queued answer.
    if (!m_network) return Answer::failure("no network");
    if (!m_queue.empty()) {
        Answer a = std::move(m_queue.front());
        m_queue.pop_front();
        return a;
    }
    const Answer* best = nullptr;
    size_t bestLength = 0;
    for (const auto& [prefix, a] : m_routes) {
        // The order of the routes does not matter: with "/a" and "/a/b" set, "/a/b/c" gets the
        // answer of "/a/b". Testing !best lets an empty prefix match too, as its length is not
        // above 0.
        if (url.starts_with(prefix) && (!best || prefix.size() > bestLength)) {
            best = &a;
            bestLength = prefix.size();
        }
    }
    return best ? *best : m_default;
}

void FakeTransport::start(uint64_t key, const HttpRequest& request, const std::filesystem::path* downloadTo) {
    HttpRequest sent = request;
    sent.url = stripFragment(request.url);
    m_requests.push_back(sent);
    Active active{key, pick(sent.url), std::nullopt};
    if (downloadTo) active.downloadTo = *downloadTo;
    m_active.push_back(std::move(active));
}

void FakeTransport::cancel(uint64_t key) {
    auto it = std::find_if(m_active.begin(), m_active.end(), [&](const Active& a) { return a.key == key; });
    // A key that has finished or was not started is ignored and not counted.
    if (it == m_active.end()) return;
    m_active.erase(it);
    ++m_cancelled;
}

std::vector<HttpTransport::Finished> FakeTransport::poll(
    std::vector<std::pair<uint64_t, DownloadProgress>>& progress) {
    std::vector<Finished> finished;
    std::vector<Active> still;
    for (Active& a : m_active) {
        if (a.answer.stall) {
            still.push_back(std::move(a));
            continue;
        }
        HttpResponse r;
        r.isError = a.answer.isError;
        r.status = a.answer.isError ? 0 : a.answer.status;
        r.headers = a.answer.headers;
        r.errorMessage = a.answer.errorMessage;
        if (a.downloadTo && !r.isError) {
            std::ofstream out(*a.downloadTo, std::ios::binary | std::ios::trunc);
            out << a.answer.body;
            // A file that cannot be opened lands here too, and the error replaces the scripted
            // status and headers as well.
            if (!out) {
                r = {};
                r.isError = true;
                r.errorMessage = "cannot write " + a.downloadTo->string();
            } else {
                progress.push_back({a.key, {a.answer.body.size(), a.answer.body.size()}});
            }
        } else if (!r.isError) {
            r.body = a.answer.body;
        }
        finished.push_back({a.key, std::move(r)});
    }
    m_active = std::move(still);
    return finished;
}

}  // namespace engine
