// Start-up's pure parts: the content area, the one derivation of the device (platform and
// device flags, the simulated stores, the locale), the logger options and the shared enum
// counter.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/platform/headless/recording_native_services.hpp"
#include "foundation/config/settings.hpp"
#include "foundation/startup/content_area.hpp"
#include "foundation/startup/device_derivation.hpp"
#include "foundation/startup/startup.hpp"
#include "support/engine_fixture.hpp"

namespace {

using foundation::AppContext;
using foundation::DeviceInfo;

// EXPECT rather than ASSERT, because gtest's ASSERT macros need a function that returns void. An
// unknown name is reported with its text, and the test goes on with a default profile instead of
// reading an empty optional.
engine::DeviceProfile profileOf(const std::string& name) {
    auto p = engine::DeviceProfile::builtIn(name);
    EXPECT_TRUE(p.has_value()) << name;
    return p.value_or(engine::DeviceProfile{});
}

// The rows show two rules that meet at a ratio of 1.5. From 1.5 up the width stays 320 and the
// height grows: 1080x1920 gives 320 * 1.7778 = 568.9, so 569. Below 1.5 the height stays 480 and
// the width grows: 1536x2048 gives 480 / 1.3333 = 360.
TEST(ContentArea, FollowsThePixelAspectRatio) {
    struct Case {
        int pw, ph, width, height;
    } cases[] = {
        {640, 960, 320, 480},    // exactly 1.5: both rules agree
        {1536, 2048, 360, 480},  // never 361, whatever the rounding of 4/3
        {1080, 1920, 320, 569}, {1125, 2436, 320, 693}, {768, 1024, 360, 480},
        {800, 1280, 320, 512},  {1200, 1920, 320, 512}, {2, 3, 320, 480},
    };
    for (const auto& c : cases) {
        auto area = foundation::contentAreaFor(c.pw, c.ph);
        EXPECT_EQ(area.width, c.width) << c.pw << "x" << c.ph;
        EXPECT_EQ(area.height, c.height) << c.pw << "x" << c.ph;
        // The ratio comes from the pixels, not from the rounded area: for 1080x1920 it is 1.7778,
        // while 569 / 320 would give 1.7781. The cast keeps the division from being done in whole
        // numbers, where 2048 / 1536 is 1.
        EXPECT_DOUBLE_EQ(area.aspectRatio, static_cast<double>(c.ph) / c.pw);
        // The area is held in portrait, so its height is the long side and becomes the width once
        // the screen is turned.
        EXPECT_EQ(area.landscapeWidth(), c.height);
    }
}

// Each row lists the whole set of flags, so a flag that leaks from one platform to another fails
// too. Both Android stores set the android flag next to their own, and the iPad counts as a tablet
// without being an Android tablet.
TEST(DeviceDerivation, PlatformFlagsPerDeviceAsReported) {
    struct Case {
        const char* profile;
        const char* platform;
        bool sim, ios, amazon, google, android, ipad, androidTablet, tablet, debug;
        const char* language;
        const char* languageAndCountry;
    } cases[] = {
        {"simulator", "simulator", true, false, false, false, false, false, false, false, true, "sv",
         "sv-SE"},
        {"iphone", "apple", false, true, false, false, false, false, false, false, false, "en", "en-US"},
        {"ipad", "apple", false, true, false, false, false, true, false, true, false, "en", "en-US"},
        {"google-phone", "google", false, false, false, true, true, false, false, false, false, "en",
         "en-US"},
        {"google-tablet", "google", false, false, false, true, true, false, true, true, false, "en", "en-US"},
        {"amazon-tablet", "amazon", false, false, true, false, true, false, true, true, false, "en", "en-US"},
    };
    for (const auto& c : cases) {
        // The reported form is taken before any posing. For the simulator it says "simulator",
        // where deriveDeviceInfo would say "amazon".
        const DeviceInfo g = foundation::reportedDeviceInfo(profileOf(c.profile));
        SCOPED_TRACE(c.profile);
        EXPECT_EQ(g.platform, c.platform);
        EXPECT_EQ(g.onSimulator, c.sim);
        EXPECT_EQ(g.oniOS, c.ios);
        EXPECT_EQ(g.onAmazon, c.amazon);
        EXPECT_EQ(g.onGoogle, c.google);
        EXPECT_EQ(g.onAndroid, c.android);
        // As reported, androidStore goes with onAndroid, so the table needs no column for it. The
        // two part when the simulator poses as another store.
        EXPECT_EQ(g.androidStore, c.android);
        EXPECT_EQ(g.oniPad, c.ipad);
        EXPECT_EQ(g.onAndroidTablet, c.androidTablet);
        EXPECT_EQ(g.onTablet, c.tablet);
        EXPECT_EQ(g.debugEnabled, c.debug);
        EXPECT_EQ(g.localeLanguage, c.language);
        EXPECT_EQ(g.localeLanguageAndCountry, c.languageAndCountry);
        // Only the simulator poses: every other device is derived as it reports itself.
        if (!c.sim) {
            EXPECT_EQ(foundation::deriveDeviceInfo(profileOf(c.profile)).platform, c.platform);
        }
    }
}

// Posing changes the platform and the store flags but leaves onSimulator, debugEnabled and the
// Swedish locale as reported.
TEST(DeviceDerivation, TheSimulatorPosesAsAmazonButKeepsItsOwnStoreForImmersiveMode) {
    const DeviceInfo sim = foundation::deriveDeviceInfo(profileOf("simulator"));
    EXPECT_EQ(sim.platform, "amazon");
    EXPECT_TRUE(sim.onAndroid && sim.onAmazon && sim.onSimulator && sim.debugEnabled);
    EXPECT_FALSE(sim.onGoogle || sim.oniOS);
    // onAndroid is true here through the pose, yet androidStore keeps the simulator's own value.
    // Code that needs a real Android store must ask for androidStore.
    EXPECT_FALSE(sim.androidStore);
    EXPECT_EQ(sim.localeLanguage, "sv");
}

// The digits in an architecture are not those of the flag: "iPhone7,2" sets oniPhone6 and
// "iPhone7,1" sets oniPhone6Plus. The last row matches none of the patterns, so all five flags
// stay false.
TEST(DeviceDerivation, DeviceFlagsAreSubstringTestsOfTheArchitecture) {
    struct Case {
        const char* arch;
        bool p4, p5, p5s, p6, p6plus;
    } cases[] = {
        {"iPhone4,1", true, false, false, false, false}, {"iPhone5,2", false, true, false, false, false},
        {"iPhone6,1", false, false, true, false, false}, {"iPhone7,2", false, false, false, true, false},
        {"iPhone7,1", false, false, false, false, true}, {"iPhone10,4", false, false, false, false, false},
    };
    for (const auto& c : cases) {
        auto profile = profileOf("iphone");
        profile.architecture = c.arch;
        const DeviceInfo g = foundation::deriveDeviceInfo(profile);
        SCOPED_TRACE(c.arch);
        EXPECT_EQ(g.oniPhone4, c.p4);
        EXPECT_EQ(g.oniPhone5, c.p5);
        EXPECT_EQ(g.oniPhone5s, c.p5s);
        EXPECT_EQ(g.oniPhone6, c.p6);
        EXPECT_EQ(g.oniPhone6Plus, c.p6plus);
    }
}

// The combined text writes "nil" for a missing part, while localeLanguage alone becomes an empty
// text. A locale with just "de" therefore gives "de-nil".
TEST(DeviceDerivation, NoPlatformGivesFalseAndAMissingLanguageIsEmpty) {
    auto profile = profileOf("iphone");
    // With these three fields replaced, a profile that otherwise derives as "apple" matches no
    // platform at all.
    profile.store = "none";
    profile.environment = "device";
    profile.platformName = "Linux";
    profile.locale = {"de", "", ""};
    DeviceInfo g = foundation::deriveDeviceInfo(profile);
    // platform holds either a text or the boolean false, so callers that need a text go through
    // platformText.
    EXPECT_EQ(g.platform, false);
    EXPECT_EQ(g.platformText(), "false");
    EXPECT_EQ(g.localeLanguageAndCountry, "de-nil");

    profile.locale = {"", "", ""};
    g = foundation::deriveDeviceInfo(profile);
    EXPECT_EQ(g.localeLanguage, "");
    EXPECT_EQ(g.localeLanguageAndCountry, "nil-nil");
}

TEST(DeviceDerivation, SimulatedStores) {
    struct Case {
        const char* store;
        bool android, google, amazon, ios;
    } cases[] = {
        {"google", true, true, false, false},
        {"apple", false, false, false, true},
        {"amazon", true, false, true, false},
    };
    // The reported info is the base, so the flags start without the Amazon pose. Each row works on
    // this same constant, and no store builds on the one before it.
    const DeviceInfo reported = foundation::reportedDeviceInfo(profileOf("simulator"));
    for (const auto& c : cases) {
        const DeviceInfo g = foundation::withSimulatedStore(reported, c.store);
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
    // A store name that is not known leaves the reported platform in place.
    EXPECT_EQ(foundation::withSimulatedStore(reported, "nook").platform, "simulator");
}

class StartupTest : public ::testing::Test {
  protected:
    AppContext& contextFor(const engine::DeviceProfile& profile) {
        // Contexts live as long as the test: a Startup made on one may still refer to it.
        contexts.push_back(std::make_unique<AppContext>(fx.engine(), fx.storage(), native, profile, logger));
        // The vector holds pointers, so this reference stays valid when later calls make the
        // vector grow.
        return *contexts.back();
    }

    testing_support::EngineFixture fx;
    engine::RecordingNativeServices native{fx.engine().completions()};
    foundation::Logger logger{[](const std::string&) {}};
    // Declared last and so destroyed first, while the engine, the native services and the logger
    // the contexts were built with still exist.
    std::vector<std::unique_ptr<AppContext>> contexts;
};

// The numbers follow the order of the names in each list and go on from the last call, so values
// from separate enumerations in one context do not collide.
TEST_F(StartupTest, EnumSharesOneCounterAcrossCalls) {
    AppContext& g = contextFor(profileOf("simulator"));
    auto a = g.enumerate({"a", "b"});
    auto b = g.enumerate({"c", "d"});
    EXPECT_EQ(a, (nlohmann::json{{"a", 0}, {"b", 1}}));
    EXPECT_EQ(b, (nlohmann::json{{"c", 2}, {"d", 3}}));
}

TEST_F(StartupTest, LoggerOptionsDependOnTheDevice) {
    const nlohmann::json developer = {{"global", foundation::Logger::DEBUG},
                                      {"AdsBase", foundation::Logger::DUMP},
                                      {"AdsManager", foundation::Logger::DUMP},
                                      {"AdsKidoz", foundation::Logger::DUMP},
                                      {"AdsAppodeal", foundation::Logger::DUMP}};
    const nlohmann::json release = {{"global", foundation::Logger::WARNING}};

    testing_support::TempDir resources;
    std::filesystem::create_directories(resources.path() / "Classes/Config");
    // Resources come from the test's own folder, so each row can write its settings.json there,
    // while the data directory stays the fixture's.
    engine::Storage storage{engine::StorageDirs::forDataDir(resources.path(), fx.dataDir()), fx.log()};
    auto phone = profileOf("google-phone");
    // With an empty identifier the row that lists the phone's own device would prove nothing.
    ASSERT_FALSE(phone.deviceId.empty());
    const std::string others = R"({"developerDeviceIds": ["0123456789abcdef"]})";
    // The phone's identifier stands second, so the search has to go past an entry that does not
    // match.
    const std::string own = R"({"developerDeviceIds": ["0123456789abcdef", ")" + phone.deviceId + "\"]}";
    struct Case {
        engine::DeviceProfile profile;
        std::string settings;  // "": an empty settings.json
        nlohmann::json expected;
    } cases[] = {
        {profileOf("simulator"), "", developer},
        {phone, "", release},
        {phone, others, release},
        {phone, own, developer},  // the developer's own phone logs as the simulator does
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        AppContext& ctx = contextFor(c.profile);
        // The unnamed stream truncates the last row's file and closes at the end of this
        // statement, so the text is on disk before Settings is built on the next line.
        std::ofstream(resources.path() / "Classes/Config/settings.json") << c.settings;
        ctx.settings = std::make_unique<foundation::Settings>(storage, logger);
        foundation::Startup startup(ctx);
        const auto options = startup.loggerOptions();
        EXPECT_EQ(options["log_levels"], c.expected);
        EXPECT_TRUE(options["highlight_errors"].get<bool>());
        EXPECT_TRUE(options["highlight_warnings"].get<bool>());
    }
}

}  // namespace
