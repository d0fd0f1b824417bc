// A catalogue link turned into the web store's page: every "market://" replaced, a link of
// another scheme as it is, and no link at all when the settings gave no host to replace with.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "game/menu/rate_flow.hpp"

namespace game::menu {
namespace {

TEST(GooglePlayWebLink, ReplacesEveryMarketSchemeWithTheWebStorePrefix) {
    const StoreHosts hosts{.googlePlay = "play.example.com", .amazon = "shop.example.com"};
    struct Case {
        std::string link;
        StoreHosts hosts;
        std::optional<std::string> want;
    };
    const Case cases[] = {
        {"market://details?id=com.example.a", hosts,
         "https://play.example.com/store/apps/details?id=com.example.a"},
        {"market://details?id=a&referrer=market://x", hosts,
         "https://play.example.com/store/apps/details?id=a&referrer=https://play.example.com/store/apps/x"},
        {"https://example.com/app", hosts, "https://example.com/app"},
        {"", hosts, ""},
        {"https://example.com/app", {}, "https://example.com/app"},
        {"market://details?id=com.example.a", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link + (c.hosts.googlePlay.empty() ? " without a host" : ""));
        EXPECT_EQ(googlePlayWebLink(c.link, c.hosts), c.want);
    }
}

}  // namespace
}  // namespace game::menu
