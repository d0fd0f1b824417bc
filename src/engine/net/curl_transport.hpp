// The real HTTP transport: one libcurl multi handle, pumped without blocking from poll(), so
// every transfer moves on and finishes on the frame thread and no other thread touches the
// client. These two files are the only ones that see curl's headers.
//
// What every transfer gets: http and https only, for the request and for each redirect (a
// redirect to file:// or ftp:// ends the transfer as an error); at most 3 redirects; TLS
// verified (peer and host name, always); the request's connect and total time-outs; a size cap
// (an answer larger than maxBytes is aborted and reported as an error, before reading it when
// the server announces its length); the URL's fragment left off. Loopback addresses never go
// through a proxy, so tests against 127.0.0.1 work wherever a proxy is configured.
//
// A download's bytes go straight into the file the client names, created anew (an existing file
// of that name is an error, not overwritten); the client renames or removes it. A transfer that
// cannot even start (no file, a URL curl refuses) is reported at the next poll, like any other.
#pragma once

#include <memory>

#include "engine/net/http_client.hpp"

namespace engine {

// Whether a network other than loopback is up: an interface that is up and running, not
// loopback, with an IPv4 or IPv6 address. It asks the system, not the internet.
bool hasNetworkInterface();

class CurlTransport final : public HttpTransport {
  public:
    CurlTransport();
    ~CurlTransport() override;
    CurlTransport(const CurlTransport&) = delete;
    CurlTransport& operator=(const CurlTransport&) = delete;

    void start(uint64_t key, const HttpRequest& request, const std::filesystem::path* downloadTo) override;
    void cancel(uint64_t key) override;
    std::vector<Finished> poll(std::vector<std::pair<uint64_t, DownloadProgress>>& progress) override;
    bool hasNetwork() const override { return hasNetworkInterface(); }

    // The longest chain of redirects followed; one more is an error.
    static constexpr long kMaxRedirects = 3;

  private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace engine
