// Start-up's pure parts: the content area, the platform and device flags per device, the
// simulated stores and the shared enum counter.
#include <gtest/gtest.h>

#include "foundation/startup/config.hpp"
#include "foundation/startup/globals.hpp"
#include "foundation/startup/main.hpp"
#include "engine/platform/headless/recording_native_services.hpp"
#include "support/engine_fixture.hpp"

namespace {

using foundation::AppContext;

TEST(ContentArea, FollowsThePixelAspectRatio) {
    struct Case {
        int pw, ph, width, height;
    } cases[] = {
        {640, 960, 320, 480},     // exactly 1.5: both rules agree
        {1536, 2048, 360, 480},   // never 361, whatever the rounding of 4/3
        {1080, 1920, 320, 569},
        {1125, 2436, 320, 693},
        {768, 1024, 360, 480},
        {800, 1280, 320, 512},
        {1200, 1920, 320, 512},
        {2, 3, 320, 480},
    };
    for (const auto& c : cases) {
        auto area = foundation::contentAreaFor(c.pw, c.ph);
        EXPECT_EQ(area.width, c.width) << c.pw << "x" << c.ph;
        EXPECT_EQ(area.height, c.height) << c.pw << "x" << c.ph;
        EXPECT_DOUBLE_EQ(area.aspectRatio, static_cast<double>(c.ph) / c.pw);
        EXPECT_EQ(area.landscapeWidth(), c.height);
    }
}

class GlobalsTest : public ::testing::Test {
protected:
    AppContext& contextFor(const std::string& profile) {
        auto p = engine::DeviceProfile::builtIn(profile);
        EXPECT_TRUE(p.has_value()) << profile;
        // Contexts live as long as the test: a Startup made on one may still refer to it.
        contexts.push_back(std::make_unique<AppContext>(fx.engine(), fx.storage(), native, *p, logger));
        contexts.back()->print = [this](const std::string& line) { printed.push_back(line); };
        return *contexts.back();
    }

    testing_support::EngineFixture fx;
    engine::RecordingNativeServices native{fx.engine().completions()};
    foundation::Logger logger{[](const std::string&) {}};
    std::vector<std::unique_ptr<AppContext>> contexts;
    std::vector<std::string> printed;
};

TEST_F(GlobalsTest, PlatformFlagsPerDevice) {
    struct Case {
        const char* profile;
        const char* platform;
        bool sim, ios, amazon, google, android, ipad, androidTablet, tablet, debug;
        const char* language;
        const char* languageAndCountry;
    } cases[] = {
        {"simulator", "simulator", true, false, false, false, false, false, false, false, true, "sv", "sv-SE"},
        {"iphone", "apple", false, true, false, false, false, false, false, false, false, "en", "en-US"},
        {"ipad", "apple", false, true, false, false, false, true, false, true, false, "en", "en-US"},
        {"google-phone", "google", false, false, false, true, true, false, false, false, false, "en", "en-US"},
        {"google-tablet", "google", false, false, false, true, true, false, true, true, false, "en", "en-US"},
        {"amazon-tablet", "amazon", false, false, true, false, true, false, true, true, false, "en", "en-US"},
    };
    for (const auto& c : cases) {
        AppContext& g = contextFor(c.profile);
        foundation::loadGlobals(g);
        SCOPED_TRACE(c.profile);
        EXPECT_EQ(g.platform, c.platform);
        EXPECT_EQ(g.onSimulator, c.sim);
        EXPECT_EQ(g.oniOS, c.ios);
        EXPECT_EQ(g.onAmazon, c.amazon);
        EXPECT_EQ(g.onGoogle, c.google);
        EXPECT_EQ(g.onAndroid, c.android);
        EXPECT_EQ(g.oniPad, c.ipad);
        EXPECT_EQ(g.onAndroidTablet, c.androidTablet);
        EXPECT_EQ(g.onTablet, c.tablet);
        EXPECT_EQ(g.debugEnabled, c.debug);
        EXPECT_EQ(g.localeLanguage, c.language);
        EXPECT_EQ(g.localeLanguageAndCountry, c.languageAndCountry);
        EXPECT_EQ(g.lib, "lib");
        EXPECT_EQ(g.configurationLib, "lib.configuration");
    }
}

TEST_F(GlobalsTest, AndroidSwitchesToImmersiveAtLoad) {
    AppContext& g = contextFor("google-phone");
    foundation::loadGlobals(g);
    ASSERT_EQ(printed.size(), 2u);
    EXPECT_EQ(printed[0], "Setting immersive sticky");
    EXPECT_EQ(printed[1].rfind("Setting immersiveSticky at time = ", 0), 0u);
    ASSERT_EQ(native.record().size(), 1u);
    EXPECT_EQ(native.record()[0]["op"], "immersive");
}

TEST_F(GlobalsTest, DeviceFlagsAreSubstringTestsOfTheArchitecture) {
    struct Case {
        const char* arch;
        bool p4, p5, p5s, p6, p6plus;
    } cases[] = {
        {"iPhone4,1", true, false, false, false, false},  {"iPhone5,2", false, true, false, false, false},
        {"iPhone6,1", false, false, true, false, false},  {"iPhone7,2", false, false, false, true, false},
        {"iPhone7,1", false, false, false, false, true},  {"iPhone10,4", false, false, false, false, false},
    };
    for (const auto& c : cases) {
        AppContext& g = contextFor("iphone");
        g.device.architecture = c.arch;
        foundation::setDeviceFlags(g);
        SCOPED_TRACE(c.arch);
        EXPECT_EQ(g.oniPhone4, c.p4);
        EXPECT_EQ(g.oniPhone5, c.p5);
        EXPECT_EQ(g.oniPhone5s, c.p5s);
        EXPECT_EQ(g.oniPhone6, c.p6);
        EXPECT_EQ(g.oniPhone6Plus, c.p6plus);
    }
}

TEST_F(GlobalsTest, NoPlatformGivesFalseAndMissingLocalePartsReadNil) {
    AppContext& g = contextFor("iphone");
    g.device.store = "none";
    g.device.environment = "device";
    g.device.platformName = "Linux";
    g.device.locale = {"de", "", ""};
    foundation::loadGlobals(g);
    EXPECT_EQ(g.platform, false);
    EXPECT_EQ(g.localeLanguageAndCountry, "de-nil");
}

TEST_F(GlobalsTest, SimulatedStores) {
    struct Case {
        const char* store;
        bool android, google, amazon, ios;
    } cases[] = {
        {"google", true, true, false, false},
        {"apple", false, false, false, true},
        {"amazon", true, false, true, false},
    };
    for (const auto& c : cases) {
        AppContext& g = contextFor("simulator");
        foundation::loadGlobals(g);
        foundation::simulateStore(g, c.store);
        SCOPED_TRACE(c.store);
        EXPECT_EQ(g.platform, c.store);
        EXPECT_EQ(g.onAndroid, c.android);
        EXPECT_EQ(g.onGoogle, c.google);
        EXPECT_EQ(g.onAmazon, c.amazon);
        EXPECT_EQ(g.oniOS, c.ios);
        EXPECT_TRUE(g.onSimulator);
        // Locale and debug mode stay the simulator's.
        EXPECT_TRUE(g.debugEnabled);
        EXPECT_EQ(g.localeLanguage, "sv");
    }
}

TEST_F(GlobalsTest, EnumSharesOneCounterAcrossCalls) {
    AppContext& g = contextFor("simulator");
    auto a = g.enumerate({"a", "b"});
    auto b = g.enumerate({"c", "d"});
    EXPECT_EQ(a, (nlohmann::json{{"a", 0}, {"b", 1}}));
    EXPECT_EQ(b, (nlohmann::json{{"c", 2}, {"d", 3}}));
}

TEST_F(GlobalsTest, LoggerOptionsDependOnTheDevice) {
    AppContext& sim = contextFor("simulator");
    foundation::loadGlobals(sim);
    foundation::Startup simStartup(sim);
    auto options = simStartup.loggerOptions();
    EXPECT_EQ(options["log_levels"]["global"], foundation::Logger::DEBUG);
    for (const char* ch : {"AdsBase", "AdsManager", "AdsKidoz", "AdsAppodeal"})
        EXPECT_EQ(options["log_levels"][ch], foundation::Logger::DUMP) << ch;

    AppContext& phone = contextFor("google-phone");
    foundation::loadGlobals(phone);
    foundation::Startup phoneStartup(phone);
    options = phoneStartup.loggerOptions();
    EXPECT_EQ(options["log_levels"], (nlohmann::json{{"global", foundation::Logger::WARNING}}));
    EXPECT_TRUE(options["highlight_errors"].get<bool>());
    EXPECT_TRUE(options["highlight_warnings"].get<bool>());
}

}  // namespace
