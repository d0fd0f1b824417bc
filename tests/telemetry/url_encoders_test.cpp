// Every caller that escapes text for a URL or a form goes through one encoder; this table pins
// what each of them sends, so a change to the shared encoder shows up as the caller it breaks.
#include <gtest/gtest.h>

#include "engine/net/url.hpp"
#include "foundation/util/helpers.hpp"
#include "telemetry/stathat_rest.hpp"

namespace {

TEST(UrlEncoders, EachCallerKeepsItsOwnSpaceAndLineFeed) {
    struct Case {
        std::string in;
        std::string rfc;   // engine::urlEscape: query values, house-ad and promotion URLs
        std::string form;  // helpers::url_encode and the counter client's urlEncode
    };
    const Case cases[] = {
        {"a b&c", "a%20b%26c", "a+b%26c"},
        {"x~y.z-w_v", "x~y.z-w_v", "x~y.z-w_v"},
        {"one\ntwo", "one%0Atwo", "one%0D%0Atwo"},
        {"r\r\n", "r%0D%0A", "r%0D%0D%0A"},
        {"a+b", "a%2Bb", "a%2Bb"},
        {"iPhone OS-start", "iPhone%20OS-start", "iPhone+OS-start"},
        {"\xc3\xa5", "%C3%A5", "%C3%A5"},
        {std::string("a\0b", 3), "a%00b", "a%00b"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::urlEscape(c.in), c.rfc) << c.in;
        EXPECT_EQ(foundation::helpers::url_encode(c.in), c.form) << c.in;
        EXPECT_EQ(telemetry::StatHatRest::urlEncode(c.in), c.form) << c.in;
    }
    EXPECT_EQ(foundation::helpers::url_encode(std::nullopt), std::nullopt);
}

}  // namespace
