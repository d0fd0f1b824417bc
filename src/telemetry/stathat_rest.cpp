/*
 * Sends each request through the shared HTTP client and turns the answer into a StatHatResponse
 * for the caller. The four verbs of the header end in request, which numbers the call and passes
 * onAnswer as the completion. onAnswer logs, decodes, sorts the result into error, plain message
 * or payload, and then runs the callback. Texts that may hold a secret go through forLog before
 * they are logged, so secrets have to be registered with hide before the first request. The Base64
 * helpers stand apart from this path.
 */
#include "telemetry/stathat_rest.hpp"

#include <array>

#include "engine/net/url.hpp"
#include "engine/storage/json_reader.hpp"

namespace telemetry {

namespace {

constexpr std::string_view kBase64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Collects six bits per character and emits a byte as soon as eight are there. For "TQ==", T is 19
// and Q is 16, so bits is 1232 with count 12; shifting right by 4 gives 77, "M". The "=" signs are
// not in the alphabet and are skipped, and the four bits left over are dropped. Older bits shifted
// out of the top of the 32 do no harm, as each byte is taken from the lowest ones.
std::string decodeBase64(std::string_view text) {
    std::string out;
    uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        const size_t at = kBase64.find(c);
        if (at == std::string_view::npos) continue;
        bits = (bits << 6) | static_cast<uint32_t>(at);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return out;
}

}  // namespace

std::string StatHatRest::forLog(std::string text) const {
    for (const auto& secret : m_secrets) {
        // An empty secret would match at every position, and the loop below would insert text
        // without end.
        if (secret.empty()) continue;
        for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at))
            text.replace(at, secret.size(), "<hidden>");
    }
    return text;
}

std::optional<uint64_t> StatHatRest::request(const char* method, const std::string& url,
                                             StatHatCallback callback, const std::string& type) {
    // Counted before the network test, so numbers handed out can have gaps.
    const uint64_t id = ++m_lastRequest;
    if (!m_http.canReach(url)) {
        m_log.log("Could not perform request. No network connection");
        return std::nullopt;
    }
    m_log.debug("Network connection available. Proceeding with request");
    // The service takes everything from the URL: nothing goes as a body, not even its headers.
    m_http.request({.method = method, .url = url, .bodyless = true}, m_lifetime.token(),
                   [this, id, type, callback = std::move(callback)](const engine::HttpResponse& r) {
                       onAnswer(id, type, callback, r);
                   });
    // A number means the request was handed to the client, not that it succeeded; that is told to
    // the callback alone.
    return id;
}

void StatHatRest::onAnswer(uint64_t id, const std::string& type, const StatHatCallback& callback,
                           const engine::HttpResponse& r) const {
    const std::string& text = r.body;
    m_log.debug("raw response: " + forLog(text));
    std::optional<nlohmann::json> decoded;
    if (!r.isError && !text.empty()) {
        const size_t first = text.find_first_not_of(" \t\r\n");
        // A body whose first visible character is "<" is taken for an HTML page and not parsed, so
        // it ends as an error below, even with status 200.
        if (first != std::string::npos && text[first] == '<') {
            m_log.debug("on decode html error");
            m_log.log("Couldn't parse response. Check your input parameters");
            m_log.debug("error text: " + forLog(text));
        } else {
            // The bounded reader: an answer is outside input, however deep it nests.
            decoded = engine::parseJson(text);
            // The DEBUG test comes first to spare the cost of dump when the line would not print.
            if (decoded && m_log.DEBUG) m_log.debug("parsed response: " + forLog(decoded->dump(2)));
        }
    }
    // Placed after decoding so that a request without a callback still logs an unreadable answer.
    if (!callback) return;
    StatHatResponse out;
    out.isError = r.isError;
    out.status = r.isError ? 0 : r.status;
    const bool exportType = type == "data" || type == "data_summary" || type == "info" || type == "list";
    // The order of the cases matters: nothing decoded, then an "Error" member for whatever type,
    // then the message of a count, value or delete, and last the export payload. Here the body
    // text, not the status, is searched for "404".
    if (!decoded) {
        out.isError = true;
        out.responseMsg = text.find("404") != std::string::npos ? "invalid stat specified" : "unknown error";
    } else if (decoded->is_object() && decoded->contains("Error")) {
        out.isError = true;
        const auto& e = (*decoded)["Error"];
        out.responseMsg = e.is_string() ? e.get<std::string>() : e.dump();
    } else if (!exportType) {
        // {"msg":"ok"} gives "ok"; an array, or an object without msg, gives an empty message.
        // payload stays null for these types.
        const auto msg = decoded->is_object() ? decoded->value("msg", nlohmann::json()) : nlohmann::json();
        out.responseMsg = msg.is_string() ? msg.get<std::string>() : msg.is_null() ? "" : msg.dump();
    } else {
        out.responseMsg = r.isError ? "failed" : "ok";
        out.payload = *decoded;
    }
    out.responseType = type;
    out.responseId = id;
    if (m_log.DEBUG)
        m_log.debug("user event response: " + forLog(nlohmann::json{{"name", out.name},
                                                                    {"responseType", out.responseType},
                                                                    {"responseId", out.responseId},
                                                                    {"isError", out.isError},
                                                                    {"responseMsg", out.responseMsg},
                                                                    {"payload", out.payload}}
                                                         .dump(2)));
    callback(out);
}

std::string StatHatRest::urlEncode(std::string_view text) {
    return engine::urlEscape(text, engine::kFormEscape);
}

std::string StatHatRest::convertToBase64(const nlohmann::json& value) {
    const std::string text = value.is_string() ? value.get<std::string>() : value.dump();
    std::string out;
    size_t i = 0;
    for (; i + 2 < text.size(); i += 3) {
        const uint32_t n = (uint32_t(uint8_t(text[i])) << 16) | (uint32_t(uint8_t(text[i + 1])) << 8) |
                           uint32_t(uint8_t(text[i + 2]));
        for (int shift = 18; shift >= 0; shift -= 6) out += kBase64[(n >> shift) & 63];
    }
    // One or two bytes remain. For "M", n is 77 << 16, which yields 19 and 16, "T" and "Q", and
    // then two "=" signs. With two bytes the third character carries data and one "=" follows.
    if (const size_t rest = text.size() - i) {
        uint32_t n = uint32_t(uint8_t(text[i])) << 16;
        if (rest == 2) n |= uint32_t(uint8_t(text[i + 1])) << 8;
        out += kBase64[(n >> 18) & 63];
        out += kBase64[(n >> 12) & 63];
        out += rest == 2 ? kBase64[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

void StatHatRest::convertFromBase64(std::string_view text) const {
    const auto decoded = engine::parseJson(decodeBase64(text));
    // Goes straight to the sink, so the line has no prefix and does not depend on DEBUG. Text that
    // holds no JSON prints as "null".
    if (m_log.print) m_log.print(decoded ? decoded->dump(2) : std::string("null"));
}

}  // namespace telemetry
