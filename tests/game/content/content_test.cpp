// The content tables: twenty packs in their fixed order, name == folder, every
// winParticle an entry of ParticleConfig, the package-name rule per store, the particle
// parameter tables in the kit's format, the rewards, and what publish puts into the context.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "engine/platform/headless/recording_native_services.hpp"
#include "foundation/startup/app_context.hpp"
#include "foundation/persistence/user_data.hpp"
#include "game/content/particle_config.hpp"
#include "game/content/rewards_config.hpp"
#include "game/content/scratch_config.hpp"
#include "support/engine_fixture.hpp"

namespace game {
namespace {

using nlohmann::json;

TEST(ScratchConfig, TwentyPacksInTheChoosersOrder) {
    const auto& packs = ScratchConfig::packs();
    ASSERT_EQ(packs.size(), 20u);
    const char* order[] = {"Scratch4",  "Scratch13", "Scratch5",  "Scratch7",  "Scratch3",
                           "Scratch18", "Scratch9",  "Scratch11", "Scratch15", "Scratch17",
                           "Scratch19", "Scratch12", "Scratch6",  "Scratch8",  "Scratch1",
                           "Scratch20", "Scratch16", "Scratch2",  "Scratch14", "Scratch10"};
    for (size_t i = 0; i < packs.size(); ++i) EXPECT_EQ(packs[i].name, order[i]) << "position " << i + 1;
    // The first pack is the truck, and scratchId counts positions, not the digits of the name.
    EXPECT_EQ(packs[0].text, "Truck");
    EXPECT_EQ(packs[0].sound, "truck");
    EXPECT_EQ(packs[0].voice, "voice_truck");
    EXPECT_EQ(packs[0].winParticle, "truck");
    EXPECT_EQ(packs[19].text, "Ship");
    EXPECT_EQ(packs[19].winParticle, "sailing_boat");
}

TEST(ScratchConfig, EveryPackIsComplete) {
    std::set<std::string> names;
    for (const auto& p : ScratchConfig::packs()) {
        EXPECT_EQ(p.name, p.folder);
        EXPECT_TRUE(p.text && !p.text->empty()) << p.name;
        EXPECT_FALSE(p.sound.empty()) << p.name;
        EXPECT_EQ(p.voice.rfind("voice_", 0), 0u) << p.name;
        EXPECT_FALSE(p.winAnimation) << "no pack names a reward animation";
        names.insert(p.name);
    }
    EXPECT_EQ(names.size(), 20u);
    for (int i = 1; i <= 20; ++i) EXPECT_TRUE(names.count("Scratch" + std::to_string(i))) << i;
}

TEST(ScratchConfig, EveryWinParticleIsAnEntryOfParticleConfig) {
    ParticleConfig config(569);
    std::map<std::string, int> uses;
    for (const auto& p : ScratchConfig::packs()) {
        EXPECT_NE(config.entry(p.winParticle), nullptr) << p.name << ": " << p.winParticle;
        ++uses[p.winParticle];
    }
    EXPECT_EQ(uses["sailing_boat"], 3);
    EXPECT_EQ(uses.count("road_signs2"), 0u);
    EXPECT_EQ(uses.count("submarine"), 0u);
    EXPECT_EQ(uses.count(ParticleConfig::kRandom), 0u);
}

TEST(ScratchConfig, SharedSoundsAreShared) {
    const auto& packs = ScratchConfig::packs();
    EXPECT_EQ(packs[0].sound, "truck");
    EXPECT_EQ(packs[12].text, "Timber truck");
    EXPECT_EQ(packs[12].sound, "truck");
}

TEST(ScratchConfig, EveryPackFolderHoldsItsPictureAndThumbnail) {
    const std::filesystem::path res = SCRATCH_RESOURCE_DIR;
    for (const auto& p : ScratchConfig::packs()) {
        EXPECT_TRUE(std::filesystem::exists(res / "Resource" / p.folder / ScratchConfig::colorImage.name))
            << p.folder;
        EXPECT_TRUE(std::filesystem::exists(res / "Resource" / p.folder / ScratchConfig::iconImage.name))
            << p.folder;
    }
}

TEST(ScratchConfig, PackageNamePerStore) {
    struct Case {
        const char* store;
        bool simulator;
        const char* expected;
    } cases[] = {
        {"google", false, ScratchConfig::googlePackageName},
        {"apple", false, ScratchConfig::applePackageName},
        {"amazon", false, ScratchConfig::amazonPackageName},
        {"none", false, ScratchConfig::amazonPackageName},
        {"", false, ScratchConfig::amazonPackageName},
        {"apple", true, ScratchConfig::googlePackageName},
        {"amazon", true, ScratchConfig::googlePackageName},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScratchConfig::packageNameFor(c.store, c.simulator), c.expected)
            << c.store << " " << c.simulator;
    for (const auto& c : cases)
        EXPECT_EQ(ScratchConfig::packageNameFor(c.store, c.simulator), "com.Tarnwhistle.Mottlebay")
            << c.store;
}

TEST(ScratchConfig, DescriptorsAndButtonSize) {
    EXPECT_EQ(ScratchConfig::colorImage, (foundation::ContentImage{"color.jpg", 570, 360}));
    EXPECT_EQ(ScratchConfig::iconImage, (foundation::ContentImage{"menu.png", 170, 108}));
    EXPECT_EQ(ScratchConfig::buttonWidth, 40);
    EXPECT_EQ(ScratchConfig::buttonHeight, 40);
}

TEST(ScratchConfig, RecordsSurviveTheirJsonForm) {
    json all = ScratchConfig::packsJson();
    ASSERT_EQ(all.size(), 20u);
    for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i].get<ScratchPack>(), ScratchConfig::packs()[i]);
    EXPECT_EQ(all[0],
              json::parse(R"({"name": "Scratch4", "text": "Truck", "sound": "truck", "voice": "voice_truck",
                                      "folder": "Scratch4", "winParticle": "truck"})"));
    ScratchPack bare{.name = "X",
                     .text = std::nullopt,
                     .sound = "s",
                     .voice = "v",
                     .folder = "X",
                     .winParticle = "random",
                     .winAnimation = "owlReward"};
    json j = bare;
    EXPECT_FALSE(j.contains("text"));
    EXPECT_EQ(j["winAnimation"], "owlReward");
    EXPECT_EQ(j.get<ScratchPack>(), bare);
}

class PublishTest : public ::testing::Test {
  protected:
    foundation::AppContext& contextFor(const char* profile) {
        contexts.push_back(std::make_unique<foundation::AppContext>(
            fx.engine(), fx.storage(), native, *engine::DeviceProfile::builtIn(profile), logger));
        return *contexts.back();
    }
    testing_support::EngineFixture fx;
    engine::RecordingNativeServices native{fx.engine().completions()};
    foundation::Logger logger{[](const std::string&) {}};
    std::vector<std::unique_ptr<foundation::AppContext>> contexts;
};

TEST_F(PublishTest, LoadingThePlayersDataPublishesTheContentTables) {
    auto& ctx = contextFor("iphone");
    ctx.oniOS = true;
    ctx.loadContentTables = ScratchConfig::publish;
    foundation::UserData(ctx).init();
    EXPECT_EQ(ctx.packs, ScratchConfig::packsJson());
    EXPECT_EQ(ctx.packs.size(), 20u);
    EXPECT_EQ(ctx.colorImage.width, 570);
    EXPECT_EQ(ctx.iconImage.name, "menu.png");
    EXPECT_EQ(ctx.buttonWidth, 40);
    EXPECT_EQ(ctx.buttonHeight, 40);
    EXPECT_EQ(ctx.googlePackageName, "com.Tarnwhistle.Mottlebay");
    EXPECT_EQ(ctx.amazonPackageName, "com.Tarnwhistle.Mottlebay");
    EXPECT_EQ(ctx.applePackageName, "com.Tarnwhistle.Mottlebay");
    EXPECT_EQ(ctx.packageName, "com.Tarnwhistle.Mottlebay");
}

TEST_F(PublishTest, PackageNameFollowsTheDevicesTargetStoreAndTheSimulatorFlag) {
    for (const char* profile : {"simulator", "iphone", "google-phone", "amazon-tablet"}) {
        auto& ctx = contextFor(profile);
        ctx.onSimulator = ctx.device.environment == "simulator";
        ScratchConfig::publish(ctx);
        EXPECT_EQ(ctx.packageName, ScratchConfig::packageNameFor(ctx.device.store, ctx.onSimulator))
            << profile;
    }
}

// --- ParticleConfig -----------------------------------------------------------------------------

TEST(ParticleConfig, ThirteenEntriesWithTheirImagesSoundsAndBursts) {
    ParticleConfig config(480);
    EXPECT_EQ(config.particles().size(), 13u);
    EXPECT_EQ(ParticleConfig::keys().size(), 13u);
    struct Case {
        const char* key;
        json images;
        const char* sound;
        const char* burst;
    } cases[] = {
        {"excavator", {"reward1.png"}, "pop1.mp3", "reward1.png"},
        {"fire_truck", {"reward2.png"}, "pop1.mp3", "reward2.png"},
        {"truck", {"reward3.png"}, "pop1.mp3", "reward3.png"},
        {"cement_truck", {"reward11.png"}, "pop1.mp3", "reward11.png"},
        {"tractor", {"reward12.png"}, "pop1.mp3", "reward12.png"},
        {"dumper", {"reward13.png"}, "pop1.mp3", "reward13.png"},
        {"towing_car", {"reward14.png"}, "pop1.mp3", "reward14.png"},
        {"truck2", {"reward15.png"}, "pop1.mp3", "reward15.png"},
        {"road_signs", {"reward6.png", "reward8.png", "reward16.png"}, "pop1.mp3", "star2p.png"},
        {"road_signs2", {"reward7.png", "reward9.png", "reward17.png"}, "pop2.mp3", "star2p.png"},
        {"road_signs3", {"reward5.png", "reward7.png", "reward10.png"}, "pop3.mp3", "star2p.png"},
        {"sailing_boat", {"reward19.png"}, "pop3.mp3", "reward19.png"},
        {"submarine", {"reward18.png"}, "pop3.mp3", "reward18.png"},
    };
    for (const auto& c : cases) {
        const json* e = config.entry(c.key);
        ASSERT_NE(e, nullptr) << c.key;
        EXPECT_EQ((*e)["name"], c.images.is_array() ? c.images : json::array({c.images})) << c.key;
        EXPECT_EQ((*e)["sound"], c.sound) << c.key;
        EXPECT_EQ((*e)["position"], "bottom") << c.key;
        EXPECT_EQ((*e)["params"], ParticleConfig::risingParams(480)) << c.key;
        EXPECT_EQ((*e)["subParticle"]["name"], c.burst) << c.key;
        EXPECT_EQ((*e)["subParticle"]["params"], ParticleConfig::burstParams()) << c.key;
    }
    EXPECT_EQ(config.entry("random"), nullptr);
    EXPECT_EQ(config.entry("balloon"), nullptr);
}

TEST(ParticleConfig, RisingAndBurstTablesInTheKitsFormat) {
    json rising = ParticleConfig::risingParams(569);
    EXPECT_EQ(rising, json::parse(R"({"imageWidth": 64, "imageHeight": 64, "lifeTime": 10000,
        "velocityStart": 550, "velocityChange": -1, "directionVariation": 30, "weight": 0.2,
        "rotationVariation": 50, "rotationChange": 70, "killOutsideScreen": false,
        "emissionShape": 1, "emissionRadius": 284.5})"));
    // Left to the kit's defaults: full opacity, scale 1, no variation of speed, no fading.
    for (const char* absent : {"alphaStart", "velocityVariation", "scaleStart", "fadeOutDelay", "imagePath"})
        EXPECT_FALSE(rising.contains(absent)) << absent;
    EXPECT_EQ(ParticleConfig::burstParams(), json::parse(R"({"imageWidth": 16, "imageHeight": 16,
        "lifeTime": 3000, "velocityStart": 500, "velocityVariation": 500, "velocityChange": -4,
        "directionVariation": 360, "weight": 0.4, "rotationVariation": 360, "rotationChange": 70,
        "alphaStart": 1, "alphaVariation": 0.3, "fadeOutDelay": 500, "fadeOutSpeed": -1,
        "scaleStart": 0.5, "scaleInSpeed": 3, "scaleMax": 1.5, "killOutsideScreen": true})"));
    EXPECT_FALSE(ParticleConfig::burstParams().contains("emissionShape"));
}

TEST(ParticleConfig, EmissionRadiusIsHalfTheContentWidthWhenMade) {
    EXPECT_DOUBLE_EQ(ParticleConfig(480).entry("truck")->at("params")["emissionRadius"].get<double>(), 240);
    EXPECT_DOUBLE_EQ(ParticleConfig(693).entry("truck")->at("params")["emissionRadius"].get<double>(), 346.5);
}

TEST(ParticleConfig, CopiesOfATableChangeWithoutTouchingTheConfig) {
    ParticleConfig config(480);
    json params = config.entry("truck")->at("params");
    params["imagePath"] = "Resource/Images/Particles/reward3.png";
    EXPECT_FALSE(config.entry("truck")->at("params").contains("imagePath"));
    EXPECT_FALSE(config.entry("excavator")->at("params").contains("imagePath"));
}

TEST(ParticleConfig, RandomDrawsAmongAllThirteen) {
    ParticleConfig config(480);
    engine::Rng rng(11);
    EXPECT_EQ(config.resolve("truck", rng), "truck");
    std::set<std::string> drawn;
    for (int i = 0; i < 2000; ++i) {
        std::string key = config.resolve("random", rng);
        EXPECT_NE(config.entry(key), nullptr) << key;
        drawn.insert(key);
    }
    EXPECT_EQ(drawn.size(), 13u);
}

TEST(ParticleConfig, BalloonColoursAsFractions) {
    ParticleConfig config(480);
    const json& colors = config.ParticleColors();
    EXPECT_EQ(colors.size(), 7u);
    auto near = [](const json& c, double r, double g, double b) {
        EXPECT_NEAR(c[0].get<double>(), r / 255, 1e-12);
        EXPECT_NEAR(c[1].get<double>(), g / 255, 1e-12);
        EXPECT_NEAR(c[2].get<double>(), b / 255, 1e-12);
    };
    near(colors["balloon_yellow"], 255, 213, 0);
    near(colors["balloon_red"], 255, 0, 0);
    near(colors["balloon_blue"], 0, 0, 255);
    near(colors["balloon_purple"], 140, 91, 150);
    near(colors["balloon_pink"], 255, 192, 203);
    near(colors["balloon_turquoise"], 117, 225, 211);
    near(colors["balloon_green"], 0, 255, 0);
    // No reward image has a tint, so bursts keep their images' colours.
    for (const auto& [key, entry] : config.particles().items()) {
        for (const auto& image : entry["name"])
            EXPECT_FALSE(colors.contains(image.get<std::string>())) << key;
        EXPECT_FALSE(colors.contains(entry["subParticle"]["name"].get<std::string>())) << key;
    }
}

// --- RewardsConfig --------------------------------------------------------------------------------

TEST(RewardsConfig, TwoAnimationsWithFullPaths) {
    const json& r = RewardsConfig::rewards();
    EXPECT_EQ(r.size(), 2u);
    const json* ufo = RewardsConfig::reward("ufoReward");
    ASSERT_NE(ufo, nullptr);
    EXPECT_EQ((*ufo)["image"], "Resource/Reward/ufo.png");
    EXPECT_EQ((*ufo)["sound"], "Resource/Reward/ufo.mp3");
    EXPECT_EQ((*ufo)["desc"], json::parse(R"({"y1": 0.66, "y2": 0.33, "width": 256, "height": 193,
        "numFrames": 2, "count": 2, "time": 250, "scale": 0.3, "startFromLeft": true})"));
    const json* owl = RewardsConfig::reward("owlReward");
    ASSERT_NE(owl, nullptr);
    EXPECT_EQ((*owl)["image"], "Resource/Reward/owl.png");
    EXPECT_EQ((*owl)["sound"], "Resource/Reward/owl.mp3");
    EXPECT_EQ((*owl)["desc"], json::parse(R"({"y1": 0.3, "y2": 0.1, "width": 256, "height": 180,
        "numFrames": 2, "count": 2, "time": 250, "scale": 0.3,
        "rotateIfTouched": {"angle": 360, "time": 500}})"));
    EXPECT_EQ(RewardsConfig::reward("none"), nullptr);
}

}  // namespace
}  // namespace game
