/*
 * Serves scripted answers over real loopback sockets, with one thread accepting and one thread per
 * connection doing the talking. The accept loop hands a client to serve(), which reads one
 * request, asks pick() for its answer, logs the request and then sends, delays, stalls or drops.
 * m_mutex guards the routes, the log, the refusal flags and the list of connection threads, and
 * m_changed tells waiting tests that the log or the refusal state moved. Waits for input are short
 * polls that look at m_stop again, so the destructor can join the threads.
 */
#include "support/local_http_server.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testing_support {

namespace {

using Clock = std::chrono::steady_clock;

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The tail also loses a '\r'. Text of nothing but blanks gives an empty string.
std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// A status without its own case still gets a phrase: 418 goes out as "418 Status".
const char* reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 204:
            return "No Content";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 304:
            return "Not Modified";
        case 400:
            return "Bad Request";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        default:
            return "Status";
    }
}

// Loops because send() may take just part of the data. MSG_NOSIGNAL turns a write to a client that
// has gone into an error return instead of a SIGPIPE, which would end the test process.
bool sendAll(int fd, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
        ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

std::string LocalHttpServer::Logged::header(const std::string& name) const {
    for (const auto& [key, value] : headers) {
        if (lower(key) == lower(name)) return value;
    }
    return {};
}

LocalHttpServer::LocalHttpServer() {
    if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) ADD_FAILURE() << "pipe: " << std::strerror(errno);
    if (!listenOn(0)) return;
    // Started last, when the socket listens and the port is known. After a failed listenOn() there
    // is no thread, which is why the destructor asks joinable() first.
    m_acceptThread = std::thread([this] { acceptLoop(); });
}

LocalHttpServer::~LocalHttpServer() {
    m_stop = true;
    if (m_wake[1] >= 0) (void)!::write(m_wake[1], "x", 1);
    // Once this thread has ended, no connection can be added and nothing else uses the listening
    // socket, so the steps below need not race with it.
    if (m_acceptThread.joinable()) m_acceptThread.join();
    std::vector<std::thread> connections;
    {
        // The threads are taken out under the lock but joined without it: one of them may still
        // need m_mutex in pick() or for the log, and joining while holding it would deadlock.
        std::lock_guard lock(m_mutex);
        connections.swap(m_connections);
    }
    for (auto& t : connections) t.join();
    if (m_listenFd >= 0) ::close(m_listenFd);
    for (int fd : m_wake)
        if (fd >= 0) ::close(fd);
}

std::string LocalHttpServer::baseUrl() const {
    return "http://127.0.0.1:" + std::to_string(m_port);
}

bool LocalHttpServer::listenOn(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        ADD_FAILURE() << "socket: " << std::strerror(errno);
        return false;
    }
    // Without SO_REUSEADDR, reopening the port after refuse(false) could fail while earlier
    // connections linger in TIME_WAIT.
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(fd, 64) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ADD_FAILURE() << "cannot listen on 127.0.0.1:" << port << ": " << std::strerror(errno);
        ::close(fd);
        return false;
    }
    m_listenFd = fd;
    // For port 0 the kernel chose the number and getsockname() has just read it back. A reopening
    // passes m_port itself, so the value stays fixed after construction and port() can read it
    // without the lock.
    if (port == 0) m_port = ntohs(addr.sin_port);
    return true;
}

void LocalHttpServer::acceptLoop() {
    while (!m_stop) {
        {
            // Refusing is done here, the one thread that touches the listening socket.
            std::unique_lock lock(m_mutex);
            // m_wantRefused is what refuse() asked for, m_refused what this thread has carried
            // out; a difference between them is the work to do.
            if (m_wantRefused != m_refused) {
                if (m_wantRefused) {
                    ::close(m_listenFd);
                    m_listenFd = -1;
                } else {
                    lock.unlock();
                    listenOn(m_port);
                    lock.lock();
                }
                m_refused = m_wantRefused;
                m_changed.notify_all();
            }
        }
        pollfd fds[2] = {{m_wake[0], POLLIN, 0}, {m_listenFd, POLLIN, 0}};
        int ready = ::poll(fds, m_listenFd >= 0 ? 2 : 1, 100);
        if (ready <= 0) continue;
        if (fds[0].revents) {
            char buffer[64];
            // The pipe is non-blocking, so this ends once it is empty. A byte left in it would
            // make each later poll return at once.
            while (::read(m_wake[0], buffer, sizeof buffer) > 0) {
            }
        }
        if (m_listenFd >= 0 && (fds[1].revents & POLLIN)) {
            int client = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            std::lock_guard lock(m_mutex);
            m_connections.emplace_back([this, client] {
                serve(client);
                ::close(client);
            });
        }
    }
}

// True means the time ran out; false means the client hung up or the server is stopping. A
// negative ms sets no deadline, so just those two events end the wait. Slices of at most 20 ms
// bound how long a change of m_stop goes unnoticed.
bool LocalHttpServer::waitFor(int ms, int fd) const {
    auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (!m_stop) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (ms >= 0 && left <= 0) return true;
        pollfd p{fd, POLLIN | POLLRDHUP, 0};
        int wait = ms >= 0 ? static_cast<int>(std::min<long long>(left, 20)) : 20;
        if (::poll(&p, 1, wait) > 0 && (p.revents & (POLLHUP | POLLRDHUP | POLLERR))) {
            return false;  // the client gave up
        }
    }
    return false;
}

void LocalHttpServer::serve(int fd) {
    std::string data;
    char buffer[4096];
    size_t headerEnd = std::string::npos;
    // Appends one chunk to data; false when the client closed, the socket failed or the server
    // stops, and serve() then gives up without logging or answering.
    auto readMore = [&] {
        pollfd p{fd, POLLIN, 0};
        while (!m_stop) {
            int r = ::poll(&p, 1, 50);
            if (r < 0 && errno != EINTR) return false;
            if (r <= 0) continue;
            ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            data.append(buffer, static_cast<size_t>(n));
            return true;
        }
        return false;
    };
    while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
        if (!readMore()) return;
    }

    Logged logged;
    size_t lineEnd = data.find("\r\n");
    std::string requestLine = data.substr(0, lineEnd);
    // The target is what lies between the first and the last space: "GET /a?x=1 HTTP/1.1" has them
    // at 3 and 10, which gives the six characters "/a?x=1".
    size_t sp1 = requestLine.find(' '), sp2 = requestLine.rfind(' ');
    if (sp1 == std::string::npos || sp2 <= sp1) return;
    logged.method = requestLine.substr(0, sp1);
    logged.target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
    size_t contentLength = 0;
    // The last header's line break is the one found at headerEnd, so the loop ends after that
    // line, and a request without headers skips it altogether.
    for (size_t pos = lineEnd + 2; pos < headerEnd;) {
        size_t next = data.find("\r\n", pos);
        std::string line = data.substr(pos, next - pos);
        pos = next + 2;
        size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        logged.headers.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
        if (lower(logged.headers.back().first) == "content-length") {
            contentLength = std::strtoul(logged.headers.back().second.c_str(), nullptr, 10);
        }
    }
    while (data.size() < headerEnd + 4 + contentLength) {
        if (!readMore()) return;
    }
    logged.body = data.substr(headerEnd + 4, contentLength);

    // Picked before logging, so a test that sees the request in the log knows its route has
    // already moved on. Logging comes before any delay or stall, so waitForRequests() also counts
    // requests that are still unanswered.
    Answer answer = pick(logged.method, logged.target);
    {
        std::lock_guard lock(m_mutex);
        m_log.push_back(std::move(logged));
        m_changed.notify_all();
    }
    if (answer.stall) {
        waitFor(-1, fd);
        return;
    }
    if (answer.delayMs > 0 && !waitFor(answer.delayMs, fd)) return;
    if (answer.drop) {
        // A reset rather than an orderly close: the client sees the connection die.
        linger hard{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        return;
    }
    std::string out = "HTTP/1.1 " + std::to_string(answer.status) + " " + reason(answer.status) + "\r\n";
    if (!answer.noLength) out += "Content-Length: " + std::to_string(answer.body.size()) + "\r\n";
    out += "Connection: close\r\n";
    for (const auto& [name, value] : answer.headers) out += name + ": " + value + "\r\n";
    out += "\r\n" + answer.body;
    // With noLength, this end of the sending side is what tells the client that the body is
    // complete.
    sendAll(fd, out);
    ::shutdown(fd, SHUT_WR);
}

LocalHttpServer::Answer LocalHttpServer::pick(const std::string& method, const std::string& target) {
    const std::string path = target.substr(0, target.find('?'));
    std::lock_guard lock(m_mutex);
    // Walks backwards so that a later route hides an earlier one; a route with an empty list of
    // answers is passed over.
    for (auto it = m_routes.rbegin(); it != m_routes.rend(); ++it) {
        if (it->method != method || !path.starts_with(it->prefix) || it->answers.empty()) continue;
        // With two answers, next runs 0, 1, 2, 3 and the index 0, 1, 1, 1.
        Answer a = it->answers[std::min(it->next, it->answers.size() - 1)];
        ++it->next;
        return a;
    }
    return {.status = 404, .body = "no route for " + method + " " + path};
}

void LocalHttpServer::route(const std::string& method, const std::string& pathPrefix, Answer answer) {
    routeSequence(method, pathPrefix, {std::move(answer)});
}

void LocalHttpServer::routeSequence(const std::string& method, const std::string& pathPrefix,
                                    std::vector<Answer> answers) {
    std::lock_guard lock(m_mutex);
    m_routes.push_back({method, pathPrefix, std::move(answers), 0});
}

void LocalHttpServer::refuse(bool refusing) {
    std::unique_lock lock(m_mutex);
    m_wantRefused = refusing;
    (void)!::write(m_wake[1], "x", 1);
    // The byte wakes the accept thread, which makes the change and notifies; wait() releases
    // m_mutex meanwhile so that thread can take it. Asking for the present state returns at once.
    m_changed.wait(lock, [&] { return m_refused == m_wantRefused || m_stop; });
}

std::vector<LocalHttpServer::Logged> LocalHttpServer::requests() const {
    std::lock_guard lock(m_mutex);
    return m_log;
}

bool LocalHttpServer::waitForRequests(size_t n, int timeoutMs) const {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_log.size() >= n; });
}

}  // namespace testing_support
