// The counter client's request layer (`rest`) and its print log (`simple_log`). Requests are
// numbered from 1 across all operations; without a network connection a request is not made
// (its number is spent, its callback never called). Each answer is decoded as JSON and handed
// to the request's callback as a StatHatResponse, on the frame loop, while the layer lives.
// Lines that would show a URL hide the account key and the access token in it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/lifetime.hpp"
#include "engine/core/log.hpp"
#include "engine/net/http_client.hpp"

namespace telemetry {

// The client's print log: every line begins with the prefix; debug lines print only when
// DEBUG is on (the client leaves it off). It prints through the same line sink as the app's
// loggers; without one it prints nothing.
struct SimpleLog {
    engine::LineSink print;
    std::string printPrefix;
    bool DEBUG = false;

    void log(const std::string& text) const {
        if (print) print(printPrefix + text);
    }
    void debug(const std::string& text) const {
        if (DEBUG) log(text);
    }
};

struct StatHatResponse {
    std::string name = "stathatRequest";
    std::string responseType;  // "count", "value", "list", "info", "data", "data_summary", "delete"
    uint64_t responseId = 0;
    bool isError = false;
    std::string responseMsg;
    nlohmann::json payload;  // the decoded answer, for the export operations
    int status = 0;          // the HTTP status; 0 when no answer came
};

using StatHatCallback = std::function<void(const StatHatResponse&)>;

class StatHatRest {
  public:
    StatHatRest(engine::HttpClient& http, const SimpleLog& log) : m_http(http), m_log(log) {}

    // The request number, or nothing without a network connection. type is the operation's.
    std::optional<uint64_t> post(const std::string& url, StatHatCallback callback, const std::string& type) {
        return request("POST", url, std::move(callback), type);
    }
    std::optional<uint64_t> get(const std::string& url, StatHatCallback callback, const std::string& type) {
        return request("GET", url, std::move(callback), type);
    }
    std::optional<uint64_t> put(const std::string& url, StatHatCallback callback, const std::string& type) {
        return request("PUT", url, std::move(callback), type);
    }
    std::optional<uint64_t> remove(const std::string& url, StatHatCallback callback,
                                   const std::string& type) {
        return request("DELETE", url, std::move(callback), type);
    }

    // Secrets the log lines hide, wherever they stand in a URL.
    void hide(std::string secret) { m_secrets.push_back(std::move(secret)); }
    std::string forLog(std::string text) const;

    // Line feeds become CR LF, every byte but letters, digits, space, "-", "_", "." and "~"
    // becomes %XX (upper-case hex), then every space becomes "+".
    static std::string urlEncode(std::string_view text);
    // A table as JSON (a text as it is) in standard Base64 with "=" padding.
    static std::string convertToBase64(const nlohmann::json& value);
    // Decodes, ignoring characters outside the alphabet, and prints the JSON it holds, indented.
    void convertFromBase64(std::string_view text) const;
    // Kept for callers of the service's own client; no request reads it.
    void useBase64(bool flag) { m_useBase64 = flag; }
    bool usesBase64() const { return m_useBase64; }

  private:
    std::optional<uint64_t> request(const char* method, const std::string& url, StatHatCallback callback,
                                    const std::string& type);
    void onAnswer(uint64_t id, const std::string& type, const StatHatCallback& callback,
                  const engine::HttpResponse& response) const;

    engine::HttpClient& m_http;
    const SimpleLog& m_log;
    uint64_t m_lastRequest = 0;
    std::vector<std::string> m_secrets;
    bool m_useBase64 = false;
    engine::Lifetime m_lifetime;
};

}  // namespace telemetry
