// URL helpers for the HTTP client and its callers: percent-escaping a value for a query or form
// body, undoing it once, and taking the fragment off a URL (the part after '#' is for whoever
// reads the URL back, never for the wire). Pure functions on text; nothing fails.
#pragma once

#include <string>
#include <string_view>

namespace engine {

// The two ways a value is escaped. The default is RFC 3986 (a space is "%20"); the form style is
// what older services read from a form body or query: a line feed goes as CR LF ("%0D%0A") and a
// space as "+".
struct UrlEscapeStyle {
    bool spaceAsPlus = false;
    bool lineFeedAsCrLf = false;
};
inline constexpr UrlEscapeStyle kFormEscape{.spaceAsPlus = true, .lineFeedAsCrLf = true};

// The one URL encoder: RFC 3986 unreserved characters (A-Z a-z 0-9 - . _ ~) are kept; every other
// byte becomes %XX with upper-case hex, so UTF-8 is escaped byte by byte; style says what becomes
// of a space and a line feed.
std::string urlEscape(std::string_view s, UrlEscapeStyle style = {});

// One pass of %XX decoding: "%2541" gives "%41", not "A". A '%' not followed by two hex digits
// is kept as it is, and '+' stays '+' (it means a space only in forms, which we do not read).
std::string urlUnescape(std::string_view s);

// The URL up to its first '#'; the whole URL when it has none.
std::string stripFragment(std::string_view url);

// The URL without its query and fragment: what a log line may show of a request whose query
// can carry keys.
std::string urlForLog(std::string_view url);

// Whether the URL's host is a loopback address: "localhost", 127.x.x.x or [::1].
bool isLoopbackUrl(std::string_view url);

}  // namespace engine
