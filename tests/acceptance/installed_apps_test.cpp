// The other apps a device has come from its profile: a --device file that lists installedApps
// is what the native services answer, and the built-in devices list none.
#include <gtest/gtest.h>

#include <fstream>

#include "support/app_harness.hpp"

namespace {

using testing_support::AppHarness;

TEST(InstalledApps, TheNativeServicesAnswerFromTheDeviceProfile) {
    testing_support::TempDir dir;
    const auto profile = dir.path() / "phone.json";
    std::ofstream(profile) << R"({"store": "google", "environment": "device",
                                  "installedApps": ["com.maker.farm", "com.maker.sea"]})";
    AppHarness listed;
    app::GameApp* g = listed.launch({.device = profile.string()});
    ASSERT_TRUE(g);
    EXPECT_TRUE(g->ctx().native.isAppInstalled("com.maker.farm"));
    EXPECT_TRUE(g->ctx().native.isAppInstalled("com.maker.sea"));
    EXPECT_FALSE(g->ctx().native.isAppInstalled("com.maker.moon"));

    AppHarness plain;
    g = plain.launch({.device = "google-phone"});
    ASSERT_TRUE(g);
    EXPECT_FALSE(g->ctx().native.isAppInstalled("com.maker.farm")) << "none unless the profile lists them";
}

}  // namespace
