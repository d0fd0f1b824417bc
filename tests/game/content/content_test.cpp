// The content tables against the game's own expected tables: every field of the twenty packs in
// their fixed order, every winParticle an entry of ParticleConfig, the package name per store,
// every particle entry and parameter table in the kit's format, every burst colour, the rewards,
// and what publish hands the game layer.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "game/content/particle_config.hpp"
#include "game/content/rewards_config.hpp"
#include "game/content/scratch_config.hpp"

namespace game {
namespace {

using nlohmann::json;

// The twenty packs as the game ships them, in the chooser's order. Written out in full so that
// a changed sound, voice, text or reward of any one pack fails here.
struct ExpectedPack {
    const char* name;  // = folder
    const char* text;
    const char* sound;
    const char* voice;
    const char* winParticle;
};
// Row order is part of the expectation: row i is compared with pack i, so moving a pack in the
// game's list means moving its row here. The number in a folder name is not the position; Scratch4
// comes first.
const ExpectedPack kPacks[] = {
    {"Scratch4", "Truck", "truck", "voice_truck", "truck"},
    {"Scratch13", "Motorcycle", "motorcycle", "voice_motorcycle", "fire_truck"},
    {"Scratch5", "Tractor", "tractor", "voice_tractor", "tractor"},
    {"Scratch7", "Taxi", "car_horn", "voice_taxi", "towing_car"},
    {"Scratch3", "Tuc tuc", "tuctuc", "voice_tuc_tuc", "cement_truck"},
    {"Scratch18", "Excavator", "excavator", "voice_excavator", "excavator"},
    {"Scratch9", "Forrest harvester", "forrest_harvester", "voice_forrest_harvester", "road_signs"},
    {"Scratch11", "School bus", "bus", "voice_school_bus", "road_signs3"},
    {"Scratch15", "Helicopter", "helicopter", "voice_helicopter", "cement_truck"},
    {"Scratch17", "Fishing boat", "fishing_boat", "voice_fishing_boat", "sailing_boat"},
    {"Scratch19", "Dumper", "dumper", "voice_dumper", "truck2"},
    {"Scratch12", "Police car", "police_car", "voice_police_car", "excavator"},
    {"Scratch6", "Timber truck", "truck", "voice_timber_truck", "dumper"},
    {"Scratch8", "Tank", "tank", "voice_tank", "truck2"},
    {"Scratch1", "Water scooter", "jetski", "voice_water_scooter", "sailing_boat"},
    {"Scratch20", "Bulldozer", "bulldozer", "voice_bulldozer", "road_signs"},
    {"Scratch16", "Harvester", "harvester", "voice_harvester", "tractor"},
    {"Scratch2", "Grader", "grader", "voice_grader", "fire_truck"},
    {"Scratch14", "Limousine", "car2", "voice_limousine", "truck"},
    {"Scratch10", "Ship", "ship", "voice_ship", "sailing_boat"},
};

// Shared by the tests of packs() and publish(), so both must deliver the same list. It returns
// void because ASSERT macros leave the function with a plain return.
void expectShippedPacks(const std::vector<ScratchPack>& packs) {
    // Has to stop the helper, not just record a failure: with more packs than rows the loop would
    // read past the end of kPacks.
    ASSERT_EQ(packs.size(), std::size(kPacks));
    for (size_t i = 0; i < packs.size(); ++i) {
        const ExpectedPack& e = kPacks[i];
        // Names the row in a failure message, counting from 1: the first reads "pack 1 Scratch4".
        SCOPED_TRACE("pack " + std::to_string(i + 1) + " " + e.name);
        // Compares whole structs, so one differing field fails the row. The folder is expected to
        // equal the name, and winAnimation to be unset in every pack. The outer parentheses keep
        // the macro from splitting the initialiser at its commas.
        EXPECT_EQ(packs[i], (ScratchPack{.name = e.name,
                                         .text = std::string(e.text),
                                         .sound = e.sound,
                                         .voice = e.voice,
                                         .folder = e.name,
                                         .winParticle = e.winParticle,
                                         .winAnimation = std::nullopt}));
    }
}

TEST(ScratchConfig, EveryFieldOfEveryPackInTheChoosersOrder) {
    expectShippedPacks(ScratchConfig::packs());
}

TEST(ScratchConfig, EveryWinParticleIsAnEntryOfParticleConfig) {
    // The content width only feeds the emission radius, which this test doesn't read.
    ParticleConfig config(569);
    std::map<std::string, int> uses;
    for (const auto& p : ScratchConfig::packs()) {
        // Packs refer to particles by key, so a misspelt key would show up only as a null entry
        // when looked up.
        EXPECT_NE(config.entry(p.winParticle), nullptr) << p.name << ": " << p.winParticle;
        ++uses[p.winParticle];
    }
    // The three are Scratch17, Scratch1 and Scratch10.
    EXPECT_EQ(uses["sailing_boat"], 3);
    // These two entries exist in ParticleConfig but no pack uses them. count() is used because
    // reading a map with [] would insert the missing key.
    EXPECT_EQ(uses.count("road_signs2"), 0u);
    EXPECT_EQ(uses.count("submarine"), 0u);
    EXPECT_EQ(uses.count(ParticleConfig::kRandom), 0u);
}

TEST(ScratchConfig, EveryPackFolderHoldsItsPictureAndThumbnail) {
    const std::filesystem::path res = SCRATCH_RESOURCE_DIR;
    for (const auto& p : ScratchConfig::packs()) {
        // For the first pack this is Resource/Scratch4/color.jpg under the resource directory.
        // Both file names are the ones the published descriptors carry, so renaming a picture
        // means changing the descriptor as well.
        EXPECT_TRUE(std::filesystem::exists(res / "Resource" / p.folder / "color.jpg")) << p.folder;
        EXPECT_TRUE(std::filesystem::exists(res / "Resource" / p.folder / "menu.png")) << p.folder;
    }
}

TEST(ScratchConfig, PackageNamePerStore) {
    struct Case {
        const char* store;
        bool simulator;
    } cases[] = {
        {"google", false}, {"apple", false}, {"amazon", false}, {"none", false},
        {"", false},       {"apple", true},  {"amazon", true},
    };
    // One name on every store and on the simulator.
    for (const auto& c : cases) {
        // The empty store and the simulator are included to show that neither has a branch of its
        // own: the seven combinations give one name, whether asked for directly or through
        // publish.
        EXPECT_EQ(ScratchConfig::packageNameFor(c.store, c.simulator), "com.Tarnwhistle.Mottlebay")
            << c.store << " " << c.simulator;
        EXPECT_EQ(ScratchConfig::publish(c.store, c.simulator).packageName, "com.Tarnwhistle.Mottlebay")
            << c.store << " " << c.simulator;
    }
}

// Publishing bundles the pack list with the sizes and names the game layer needs. The call is made
// for one store, yet the tables carry the names for all three.
TEST(ScratchConfig, PublishedTablesHoldThePacksDescriptorsButtonsAndStoreNames) {
    const ContentTables t = ScratchConfig::publish("apple", false);
    expectShippedPacks(t.packs);
    // The full picture's size, 570 by 360; the thumbnail below is 170 by 108, close to the same
    // proportions.
    EXPECT_EQ(t.colorImage, (ContentImage{"color.jpg", 570, 360}));
    EXPECT_EQ(t.iconImage, (ContentImage{"menu.png", 170, 108}));
    EXPECT_EQ(t.buttonWidth, 40);
    EXPECT_EQ(t.buttonHeight, 40);
    EXPECT_EQ(t.googlePackageName, "com.Tarnwhistle.Mottlebay");
    EXPECT_EQ(t.amazonPackageName, "com.Tarnwhistle.Mottlebay");
    EXPECT_EQ(t.applePackageName, "com.Tarnwhistle.Mottlebay");
}

// --- ParticleConfig -----------------------------------------------------------------------------

// The rising table at a content width of 480, and the burst table.
const json kRising = json::parse(R"({"imageWidth": 64, "imageHeight": 64, "lifeTime": 10000,
    "velocityStart": 550, "velocityChange": -1, "directionVariation": 30, "weight": 0.2,
    "rotationVariation": 50, "rotationChange": 70, "killOutsideScreen": false,
    "emissionShape": 1, "emissionRadius": 240})");
// Has no field that depends on the content width, unlike the rising table with its emission
// radius, so one constant serves every width.
const json kBurst = json::parse(R"({"imageWidth": 16, "imageHeight": 16,
    "lifeTime": 3000, "velocityStart": 500, "velocityVariation": 500, "velocityChange": -4,
    "directionVariation": 360, "weight": 0.4, "rotationVariation": 360, "rotationChange": 70,
    "alphaStart": 1, "alphaVariation": 0.3, "fadeOutDelay": 500, "fadeOutSpeed": -1,
    "scaleStart": 0.5, "scaleInSpeed": 3, "scaleMax": 1.5, "killOutsideScreen": true})");

TEST(ParticleConfig, ThirteenEntriesWithTheirImagesSoundsAndBursts) {
    // The width has to be 480 here, because kRising carries half of it, 240, as its emission
    // radius.
    ParticleConfig config(480);
    // The table and the key list are counted separately, so an entry added to one and not to the
    // other is noticed.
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
        // Stops the test on a missing key, since the lines below dereference the pointer.
        ASSERT_NE(e, nullptr) << c.key;
        // A one-element brace list may reach json as a bare string instead of an array. Wrapping
        // it makes the comparison run against ["reward1.png"] either way; the lists of three are
        // arrays already.
        EXPECT_EQ((*e)["name"], c.images.is_array() ? c.images : json::array({c.images})) << c.key;
        EXPECT_EQ((*e)["sound"], c.sound) << c.key;
        EXPECT_EQ((*e)["position"], "bottom") << c.key;
        // json compares whole objects regardless of key order, and numbers by value, so the
        // integer 240 in kRising equals a radius stored as 240.0.
        EXPECT_EQ((*e)["params"], kRising) << c.key;
        EXPECT_EQ((*e)["subParticle"]["name"], c.burst) << c.key;
        EXPECT_EQ((*e)["subParticle"]["params"], kBurst) << c.key;
        // The five are name, sound, position, params and subParticle. The checks above would miss
        // an additional field; the size does not.
        EXPECT_EQ(e->size(), 5u) << c.key << ": no field beyond the five";
    }
    // The word for a random choice is not an entry itself. It has to go through resolve first,
    // which turns it into a real key.
    EXPECT_EQ(config.entry("random"), nullptr);
    EXPECT_EQ(config.entry("balloon"), nullptr);
}

TEST(ParticleConfig, RisingAndBurstTablesInTheKitsFormat) {
    // An odd width shows that the half is kept as a fraction: 569 / 2 = 284.5, not 284.
    json rising = ParticleConfig::risingParams(569);
    EXPECT_EQ(rising, json::parse(R"({"imageWidth": 64, "imageHeight": 64, "lifeTime": 10000,
        "velocityStart": 550, "velocityChange": -1, "directionVariation": 30, "weight": 0.2,
        "rotationVariation": 50, "rotationChange": 70, "killOutsideScreen": false,
        "emissionShape": 1, "emissionRadius": 284.5})"));
    // Left to the kit's defaults: full opacity, scale 1, no variation of speed, no fading.
    for (const char* absent : {"alphaStart", "velocityVariation", "scaleStart", "fadeOutDelay", "imagePath"})
        EXPECT_FALSE(rising.contains(absent)) << absent;
    EXPECT_EQ(ParticleConfig::burstParams(), kBurst);
    EXPECT_FALSE(ParticleConfig::burstParams().contains("emissionShape"));
}

TEST(ParticleConfig, EmissionRadiusIsHalfTheContentWidthWhenMade) {
    // The pointer from entry leads into a temporary ParticleConfig, which lives only to the end of
    // the full expression. Reading the number out as a double within that expression is what keeps
    // this valid; storing the pointer for a later line would leave it dangling.
    EXPECT_DOUBLE_EQ(ParticleConfig(480).entry("truck")->at("params")["emissionRadius"].get<double>(), 240);
    EXPECT_DOUBLE_EQ(ParticleConfig(693).entry("truck")->at("params")["emissionRadius"].get<double>(), 346.5);
}

TEST(ParticleConfig, CopiesOfATableChangeWithoutTouchingTheConfig) {
    ParticleConfig config(480);
    // Declared as json, not as a reference, so this is a deep copy. Code that adds its own
    // imagePath must work on such a copy.
    json params = config.entry("truck")->at("params");
    params["imagePath"] = "Resource/Images/Particles/reward3.png";
    EXPECT_FALSE(config.entry("truck")->at("params").contains("imagePath"));
    // A second entry is checked because the entries have equal parameters: a table shared between
    // them would show the change here.
    EXPECT_FALSE(config.entry("excavator")->at("params").contains("imagePath"));
}

TEST(ParticleConfig, RandomDrawsAmongAllThirteen) {
    ParticleConfig config(480);
    // A fixed seed makes the draws the same on every run, so this test can't fail by chance now
    // and then.
    engine::Rng rng(11);
    // An ordinary key comes back as it is; only "random" leads to a draw.
    EXPECT_EQ(config.resolve("truck", rng), "truck");
    std::set<std::string> drawn;
    // An even draw gives each of the 13 keys about 154 hits in 2000 rounds, so a key that never
    // appears points to a range that leaves it out, typically the first or last.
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
    ASSERT_EQ(colors.size(), 7u);
    // Takes the familiar 0 to 255 values and compares them as fractions: 213 is expected as 213 /
    // 255, about 0.835. The small tolerance covers rounding in the division.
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
        // Tints are looked up by image name, so a reward image that shared a name with a colour
        // key would be recoloured.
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
    // Ends the test when the key is unknown, as the pointer is dereferenced next.
    ASSERT_NE(ufo, nullptr);
    EXPECT_EQ((*ufo)["image"], "Resource/Reward/ufo.png");
    EXPECT_EQ((*ufo)["sound"], "Resource/Reward/ufo.mp3");
    // The description is compared as a whole, so a field added, removed or renamed fails as surely
    // as a changed number.
    EXPECT_EQ((*ufo)["desc"], json::parse(R"({"y1": 0.66, "y2": 0.33, "width": 256, "height": 193,
        "numFrames": 2, "count": 2, "time": 250, "scale": 0.3, "startFromLeft": true})"));
    const json* owl = RewardsConfig::reward("owlReward");
    ASSERT_NE(owl, nullptr);
    EXPECT_EQ((*owl)["image"], "Resource/Reward/owl.png");
    EXPECT_EQ((*owl)["sound"], "Resource/Reward/owl.mp3");
    // Differs from the first in shape as well as numbers: it has no startFromLeft and carries a
    // nested rotateIfTouched, so readers of desc can't expect either field to be present.
    EXPECT_EQ((*owl)["desc"], json::parse(R"({"y1": 0.3, "y2": 0.1, "width": 256, "height": 180,
        "numFrames": 2, "count": 2, "time": 250, "scale": 0.3,
        "rotateIfTouched": {"angle": 360, "time": 500}})"));
    // An unknown name gives null instead of an empty object, so callers must check before reading
    // fields.
    EXPECT_EQ(RewardsConfig::reward("none"), nullptr);
}

}  // namespace
}  // namespace game
