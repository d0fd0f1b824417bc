/*
 * Runs HTTP transfers on one curl multi handle without blocking. start() builds a Transfer, which
 * owns the easy handle, header list, file and body, and files it under the caller's key. poll()
 * lets curl move the transfers on, during which curl calls back into them, then turns the
 * completed ones into responses and drops them. A request refused before curl accepts it waits in
 * a separate list until the next poll(), so start() itself never reports a failure.
 */
#include "engine/net/curl_transport.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include <curl/curl.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>
#include <unistd.h>

#include "engine/net/url.hpp"

namespace engine {

namespace {

std::string trim(std::string_view s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(b, e - b + 1));
}

std::string capMessage(size_t maxBytes) {
    return "the answer is larger than " + std::to_string(maxBytes) + " bytes";
}

}  // namespace

bool hasNetworkInterface() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return false;
    bool found = false;
    // The list has an entry per address, so one interface can appear several times; the first
    // entry that qualifies ends the search. An entry may have no address at all, hence the null
    // check.
    for (ifaddrs* i = list; i && !found; i = i->ifa_next) {
        if (!i->ifa_addr) continue;
        const int family = i->ifa_addr->sa_family;
        const unsigned flags = i->ifa_flags;
        found = (family == AF_INET || family == AF_INET6) && (flags & IFF_UP) && (flags & IFF_RUNNING) &&
                !(flags & IFF_LOOPBACK);
    }
    ::freeifaddrs(list);
    return found;
}

struct CurlTransport::Impl {
    // curl holds raw pointers to a Transfer (callback data, private pointer, error buffer), so it
    // must not move: the map stores it through a unique_ptr, which keeps its address when the map
    // grows.
    struct Transfer {
        uint64_t key = 0;
        CURL* easy = nullptr;
        curl_slist* headers = nullptr;
        std::FILE* file = nullptr;
        std::string body;
        HttpHeaders responseHeaders;
        size_t maxBytes = 0;
        size_t received = 0;
        // Empty until the first report, and empty differs from 0, so a download that has received
        // nothing yet is still reported once.
        std::optional<size_t> reported;  // bytes at the last progress report
        bool overCap = false;
        std::string writeError;
        char errorBuffer[CURL_ERROR_SIZE] = {};

        // The easy handle goes before the header list it refers to. It must already have been
        // removed from the multi handle; cancel(), poll() and the transport's destructor do that
        // first.
        ~Transfer() {
            if (file) std::fclose(file);
            if (easy) curl_easy_cleanup(easy);
            if (headers) curl_slist_free_all(headers);
        }
    };

    CURLM* multi = nullptr;
    std::unordered_map<uint64_t, std::unique_ptr<Transfer>> transfers;
    std::vector<Finished> early;  // refused before they started; reported at the next poll

    static size_t onBody(char* data, size_t size, size_t count, void* user) {
        auto& t = *static_cast<Transfer*>(user);
        const size_t n = size * count;
        // Written as a subtraction so that it cannot overflow: received grows only after this
        // check and so never passes maxBytes. With a cap of 100 and 90 received, a chunk of 20
        // exceeds the 10 left and ends the transfer. This also catches answers whose length was
        // not announced.
        if (n > t.maxBytes - t.received) {
            t.overCap = true;
            return 0;  // curl ends the transfer with a write error
        }
        if (t.file) {
            if (std::fwrite(data, 1, n, t.file) != n) {
                t.writeError = std::strerror(errno);
                return 0;
            }
        } else {
            t.body.append(data, n);
        }
        t.received += n;
        return n;
    }

    static size_t onHeader(char* data, size_t size, size_t count, void* user) {
        auto& t = *static_cast<Transfer*>(user);
        const size_t n = size * count;
        std::string_view line(data, n);
        // Each status line starts a response of its own (a redirect, a 100 Continue): only the
        // last one's headers are the answer's.
        if (line.starts_with("HTTP/")) {
            t.responseHeaders.clear();
        } else if (size_t colon = line.find(':'); colon != std::string_view::npos) {
            t.responseHeaders.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
        }
        return n;
    }

    void refuse(uint64_t key, std::string message) {
        HttpResponse r;
        r.isError = true;
        r.errorMessage = std::move(message);
        early.push_back({key, std::move(r)});
    }

    // Sets every option; false with a reason when curl refuses one.
    bool configure(Transfer& t, const HttpRequest& request, std::string& why) {
        CURL* e = t.easy;
        CURLcode rc = CURLE_OK;
        // After the first refused option the later calls do nothing, so rc still holds the first
        // failure when the reason is read at the end.
        auto set = [&](CURLoption option, auto value) {
            if (rc == CURLE_OK) rc = curl_easy_setopt(e, option, value);
        };
        // curl copies string options, so this local may go out of scope. The time-outs below are
        // raised to at least 1 ms because curl takes 0 as "use the default" for connecting and "no
        // limit" for the whole transfer.
        const std::string url = stripFragment(request.url);
        set(CURLOPT_URL, url.c_str());
        set(CURLOPT_PRIVATE, static_cast<void*>(&t));
        set(CURLOPT_ERRORBUFFER, t.errorBuffer);
        set(CURLOPT_NOSIGNAL, 1L);
#if LIBCURL_VERSION_NUM >= 0x075500
        set(CURLOPT_PROTOCOLS_STR, "http,https");
        set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
        set(CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
        set(CURLOPT_REDIR_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
        set(CURLOPT_FOLLOWLOCATION, 1L);
        set(CURLOPT_MAXREDIRS, kMaxRedirects);
        set(CURLOPT_SSL_VERIFYPEER, 1L);
        set(CURLOPT_SSL_VERIFYHOST, 2L);
        set(CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
        set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::max(1.0, request.connectTimeoutS * 1000)));
        set(CURLOPT_TIMEOUT_MS, static_cast<long>(std::max(1.0, request.totalTimeoutS * 1000)));
        set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBytes));
        set(CURLOPT_WRITEFUNCTION, &Impl::onBody);
        set(CURLOPT_WRITEDATA, static_cast<void*>(&t));
        set(CURLOPT_HEADERFUNCTION, &Impl::onHeader);
        set(CURLOPT_HEADERDATA, static_cast<void*>(&t));

        if (request.method == "GET") {
            set(CURLOPT_HTTPGET, 1L);
        } else if (request.method == "HEAD") {
            set(CURLOPT_NOBODY, 1L);
        } else if (request.bodyless && request.body.empty()) {
            // Named, not posted: curl then adds no body headers of its own.
            set(CURLOPT_CUSTOMREQUEST, request.method.c_str());
        } else {
            // Setting post fields makes curl send a POST; the custom name replaces the method
            // word, so a PUT with a body goes out as PUT.
            if (request.method != "POST") set(CURLOPT_CUSTOMREQUEST, request.method.c_str());
            // The size is set first because COPYPOSTFIELDS copies that many bytes at once; without
            // it the copy would stop at the first zero byte of a binary body. A POST comes here
            // even when its body is empty.
            if (request.method == "POST" || !request.body.empty()) {
                set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
                set(CURLOPT_COPYPOSTFIELDS, request.body.c_str());
            }
        }
        for (const auto& [name, value] : request.headers) {
            t.headers = curl_slist_append(t.headers, (name + ": " + value).c_str());
        }
        // The body goes at once: waiting for "100 Continue" only costs a second per request.
        t.headers = curl_slist_append(t.headers, "Expect:");
        set(CURLOPT_HTTPHEADER, t.headers);
        if (rc != CURLE_OK) why = curl_easy_strerror(rc);
        return rc == CURLE_OK;
    }

    HttpResponse finish(Transfer& t, CURLcode result) {
        HttpResponse r;
        if (t.file) {
            // fwrite buffers, so a full disk may only show when fclose flushes. That counts only
            // if the transfer itself went well. The pointer is then cleared so that the destructor
            // does not close the file again.
            if (std::fclose(t.file) != 0 && result == CURLE_OK) t.writeError = std::strerror(errno);
            t.file = nullptr;
        }
        // Success here means that an answer arrived, whatever its status: a 404 is returned with
        // status 404 and isError false.
        if (result == CURLE_OK && t.writeError.empty()) {
            long status = 0;
            curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
            r.status = static_cast<int>(status);
            r.body = std::move(t.body);
            r.headers = std::move(t.responseHeaders);
            return r;
        }
        r.isError = true;
        // The order matters: a callback that stops a transfer makes curl report a plain write
        // error, so the cap and the file's own error are looked at before curl's text.
        if (t.overCap || result == CURLE_FILESIZE_EXCEEDED) {
            r.errorMessage = capMessage(t.maxBytes);
        } else if (!t.writeError.empty()) {
            r.errorMessage = "cannot write the download: " + t.writeError;
        } else if (t.errorBuffer[0]) {
            r.errorMessage = t.errorBuffer;
        } else {
            r.errorMessage = curl_easy_strerror(result);
        }
        return r;
    }
};

CurlTransport::CurlTransport() : m_impl(std::make_unique<Impl>()) {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    m_impl->multi = curl_multi_init();
}

CurlTransport::~CurlTransport() {
    // curl wants this order: easy handles leave the multi handle, then they are freed, and the
    // multi handle goes last.
    for (auto& [key, t] : m_impl->transfers) curl_multi_remove_handle(m_impl->multi, t->easy);
    m_impl->transfers.clear();
    if (m_impl->multi) curl_multi_cleanup(m_impl->multi);
}

void CurlTransport::start(uint64_t key, const HttpRequest& request, const std::filesystem::path* downloadTo) {
    Impl& impl = *m_impl;
    auto t = std::make_unique<Impl::Transfer>();
    t->key = key;
    t->maxBytes = request.maxBytes;
    t->easy = curl_easy_init();
    if (!impl.multi || !t->easy) return impl.refuse(key, "the HTTP library could not start a transfer");
    std::string why;
    if (!impl.configure(*t, request, why)) return impl.refuse(key, "cannot make the request: " + why);
    if (downloadTo) {
        // O_EXCL makes an existing name fail instead of being overwritten. Once fdopen succeeds
        // the FILE owns the descriptor; until then it is closed by hand below.
        int fd = ::open(downloadTo->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0) t->file = ::fdopen(fd, "wb");
        if (!t->file) {
            // Copied before close(), which may change errno.
            std::string reason = std::strerror(errno);
            if (fd >= 0) ::close(fd);
            return impl.refuse(key, "cannot create " + downloadTo->string() + ": " + reason);
        }
    }
    // Only a transfer curl has accepted enters the map, so each entry's handle can later be
    // removed from the multi handle. A refused one is freed on return, closing its file but
    // leaving it on disk.
    if (CURLMcode mc = curl_multi_add_handle(impl.multi, t->easy); mc != CURLM_OK) {
        return impl.refuse(key, std::string("cannot start the request: ") + curl_multi_strerror(mc));
    }
    impl.transfers.emplace(key, std::move(t));
}

void CurlTransport::cancel(uint64_t key) {
    Impl& impl = *m_impl;
    std::erase_if(impl.early, [&](const Finished& f) { return f.key == key; });
    auto it = impl.transfers.find(key);
    if (it == impl.transfers.end()) return;
    curl_multi_remove_handle(impl.multi, it->second->easy);
    impl.transfers.erase(it);
}

std::vector<HttpTransport::Finished> CurlTransport::poll(
    std::vector<std::pair<uint64_t, DownloadProgress>>& progress) {
    Impl& impl = *m_impl;
    std::vector<Finished> finished = std::move(impl.early);
    // A moved-from vector has no promised content; clearing it keeps refusals from being reported
    // twice.
    impl.early.clear();
    if (impl.transfers.empty()) return finished;

    int running = 0;
    curl_multi_perform(impl.multi, &running);

    // Progress is gathered before the finished transfers are taken out, so a download's last bytes
    // are reported in the same poll as its end. Transfers without a file, or with no new bytes,
    // are skipped.
    for (auto& [key, t] : impl.transfers) {
        if (!t->file || t->reported == t->received) continue;
        t->reported = t->received;
        DownloadProgress p{t->received, std::nullopt};
        curl_off_t length = -1;
        if (curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK &&
            length >= 0) {
            p.total = static_cast<size_t>(length);
        }
        progress.emplace_back(key, p);
    }

    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(impl.multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        void* user = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &user);
        auto* t = static_cast<Impl::Transfer*>(user);
        const CURLcode result = msg->data.result;  // msg is invalid once the handle is removed
        curl_multi_remove_handle(impl.multi, t->easy);
        // Copied out because erasing the entry destroys the Transfer that holds it.
        const uint64_t key = t->key;
        finished.push_back({key, impl.finish(*t, result)});
        impl.transfers.erase(key);
    }
    return finished;
}

}  // namespace engine
