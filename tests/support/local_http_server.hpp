// A small HTTP/1.1 server on 127.0.0.1 for tests that need real sockets: it listens on an
// ephemeral port from construction to destruction, answers each connection on a thread of its
// own (so a stalled answer holds up nobody else) and closes it after one answer
// ("Connection: close"; request bodies by Content-Length only).
//
// Answers are scripted per method and path prefix (the target up to its query counts): the
// latest route that matches wins; a sequence answers its requests in turn and then repeats its
// last answer. A request no route matches gets 404. An answer may wait (delayMs), never come
// (stall: the connection stays open until the client gives up or the server goes), or be a
// dropped connection (closed without a byte). refuse(true) closes the listening socket, so
// connections are refused, and refuse(false) listens again on the same port.
//
// Every request is logged once it has been read in full, before it is answered. All methods are
// thread-safe. The destructor stops everything: stalled and delayed connections are closed
// and every thread is joined. Failing to listen at all fails the test that made the server.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testing_support {

class LocalHttpServer {
  public:
    LocalHttpServer();
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    int port() const { return m_port; }
    std::string baseUrl() const;  // "http://127.0.0.1:PORT"

    struct Answer {
        int status = 200;
        std::string body;
        std::vector<std::pair<std::string, std::string>> headers;
        int delayMs = 0;
        bool stall = false;
        bool drop = false;
        bool noLength = false;  // no Content-Length: the body runs to the close
    };
    void route(const std::string& method, const std::string& pathPrefix, Answer answer);  // latest wins
    void routeSequence(const std::string& method, const std::string& pathPrefix, std::vector<Answer> answers);
    // Closes the listening socket / reopens it on the same port; returns when done.
    void refuse(bool refusing);

    struct Logged {
        std::string method, target;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        // The first header of that name (case-insensitive), empty when absent.
        std::string header(const std::string& name) const;
    };
    std::vector<Logged> requests() const;  // thread-safe copy
    bool waitForRequests(size_t n, int timeoutMs) const;

  private:
    struct Route {
        std::string method, prefix;
        std::vector<Answer> answers;
        size_t next = 0;
    };

    bool listenOn(int port);
    void acceptLoop();
    void serve(int fd);
    Answer pick(const std::string& method, const std::string& target);
    // Sleeps up to ms, waking early when the server stops; false when it stopped.
    bool waitFor(int ms, int fd) const;

    int m_port = 0;
    int m_listenFd = -1;  // touched by the accept thread only, after construction
    int m_wake[2] = {-1, -1};
    std::atomic<bool> m_stop{false};

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<Route> m_routes;
    std::vector<Logged> m_log;
    bool m_wantRefused = false;
    bool m_refused = false;
    std::vector<std::thread> m_connections;

    std::thread m_acceptThread;
};

}  // namespace testing_support
