/*
 * Escapes and unescapes values byte by byte and cuts URLs at their delimiters, with no full parser
 * and no state kept between calls.
 */
#include "engine/net/url.hpp"

namespace engine {

namespace {

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string urlEscape(std::string_view s, UrlEscapeStyle style) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(s.size());
    for (char ch : s) {
        auto c = static_cast<unsigned char>(ch);
        if (isUnreserved(c)) {
            out += ch;
        } else if (c == ' ' && style.spaceAsPlus) {
            out += '+';
        } else if (c == '\n' && style.lineFeedAsCrLf) {
            out += "%0D%0A";
        } else {
            // c is unsigned, so a byte of 0x80 or more still indexes kHex within 0 to 15: 0xC3
            // gives "%C3".
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

std::string urlUnescape(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        // Two characters must follow the '%', so in "100%" or "%4" the sign is copied as it
        // stands.
        if (s[i] == '%' && i + 2 < s.size()) {
            int hi = hexValue(s[i + 1]), lo = hexValue(s[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

std::string stripFragment(std::string_view url) {
    return std::string(url.substr(0, url.find('#')));
}

std::string urlForLog(std::string_view url) {
    return std::string(url.substr(0, url.find_first_of("?#")));
}

bool isLoopbackUrl(std::string_view url) {
    size_t start = url.find("://");
    if (start == std::string_view::npos) return false;
    start += 3;
    std::string_view rest = url.substr(start);
    // The authority is cut out before the '@' search; otherwise an '@' in a path or query would
    // pass for the end of the user info.
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (size_t at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
    std::string_view host;
    if (!rest.empty() && rest.front() == '[') {
        // With no closing ']' find gives npos, and npos + 1 wraps to 0: the host is empty and the
        // answer is false.
        host = rest.substr(0, rest.find(']') + 1);
    } else {
        host = rest.substr(0, rest.find(':'));
    }
    // Digits and dots only: "127.example.com" also begins with "127.", but its letters keep it
    // from counting as an address.
    const bool dotted = !host.empty() && host.find_first_not_of("0123456789.") == std::string_view::npos;
    return host == "localhost" || host == "[::1]" || (dotted && host.substr(0, 4) == "127.");
}

}  // namespace engine
