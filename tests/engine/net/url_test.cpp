/*
 * Checks the URL text helpers with tables of plain strings, without an engine or a network. The
 * first table runs both ways: a row is escaped, then its expected output is unescaped back to the
 * input. The second feeds the decoder malformed input such as a lone percent sign. The rest covers
 * cutting a URL short and recognising loopback hosts.
 */
#include "engine/net/url.hpp"

#include <gtest/gtest.h>

namespace {

using engine::stripFragment;
using engine::urlEscape;
using engine::urlForLog;
using engine::urlUnescape;

TEST(UrlEscape, KeepsUnreservedAndEscapesEverythingElse) {
    struct Case {
        std::string in, out;
    };
    // The row with a zero byte passes its length, 3, because a plain literal would end at "a".
    const Case cases[] = {
        {"", ""},
        {"AZaz09-._~", "AZaz09-._~"},
        {"a b", "a%20b"},
        {"a+b&c=d", "a%2Bb%26c%3Dd"},
        {"100%", "100%25"},
        {"/?#[]@!$'()*,;:", "%2F%3F%23%5B%5D%40%21%24%27%28%29%2A%2C%3B%3A"},
        {"Mozilla/5.0 (iPhone)", "Mozilla%2F5.0%20%28iPhone%29"},
        {"\xc3\xa5", "%C3%A5"},  // UTF-8 byte by byte, upper-case hex
        {std::string("a\0b", 3), "a%00b"},
        {"\x7f\xff", "%7F%FF"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(urlEscape(c.in), c.out) << c.in;
        EXPECT_EQ(urlUnescape(c.out), c.in) << c.out;
    }
}

TEST(UrlUnescape, DecodesOncePercentOnlyAndKeepsWhatIsNotAnEscape) {
    struct Case {
        std::string in, out;
    };
    // In "%%41" the first percent sign has no two hex digits after it and stays, then "%41"
    // becomes "A".
    const Case cases[] = {
        {"%2541", "%41"},  // one pass only
        {"a+b", "a+b"},    // '+' is not a space here
        {"%e5%E5", "\xe5\xe5"}, {"%", "%"},         {"%4", "%4"},   {"%G1", "%G1"},
        {"%%41", "%A"},         {"abc%2", "abc%2"}, {"%20%", " %"},
    };
    for (const Case& c : cases) EXPECT_EQ(urlUnescape(c.in), c.out) << c.in;
}

TEST(UrlFragment, StrippedAtTheFirstHashAndQueryLeftOutOfLogs) {
    EXPECT_EQ(stripFragment("http://h/p?q=1#frag#more"), "http://h/p?q=1");
    EXPECT_EQ(stripFragment("http://h/p"), "http://h/p");
    EXPECT_EQ(stripFragment("#x"), "");
    EXPECT_EQ(urlForLog("https://h/p?key=secret#f"), "https://h/p");
    // The "?" after the "#" belongs to the fragment and starts no query.
    EXPECT_EQ(urlForLog("https://h/p#f?x"), "https://h/p");
}

}  // namespace

TEST(UrlLoopback, OnlyLoopbackHostsNeedNoNetwork) {
    struct Case {
        const char* url;
        bool loopback;
    };
    // The host alone decides: user name, port and brackets are set aside, and a loopback address
    // inside the query or a longer host name doesn't count.
    const Case cases[] = {
        {"http://127.0.0.1:8080/ez?x=1", true},
        {"http://localhost/", true},
        {"http://[::1]:99/p", true},
        {"http://user@127.0.0.5/", true},
        {"https://api.example.com/ez", false},
        {"http://127.example.com/", false},
        {"http://10.0.0.1/", false},
        {"not a url", false},
        {"http://evil.com/?h=127.0.0.1", false},
        {"http://localhost.evil.com/", false},
    };
    for (const auto& c : cases) EXPECT_EQ(engine::isLoopbackUrl(c.url), c.loopback) << c.url;
}
