// FilterEffects: the effect list per device, how a stored scratchMode picks the first cover and
// what the next change writes back, and what each builder makes.
#include "game/effects/filter_effects.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/display/image_object.hpp"
#include "game/content/scratch_config.hpp"
#include "support/engine_fixture.hpp"

namespace game {
namespace {

using Kind = engine::FillEffect::Kind;

// Builds FilterEffects over the fixture's display, user data and seeded random source, then
// compares what the object reports with what it left in userData.scratchMode. The rules for the
// list and for stored positions are static functions, tested as plain tables without an object.
// The other tests go through make(), then step with nextEffect or build layers on the stage and
// read their properties.
class FilterEffectsTest : public ::testing::Test {
  protected:
    // The stored position is set before construction because the constructor reads it and may
    // write it back: 7 with a six-effect list becomes 1. The defaults give the seven-effect list.
    std::unique_ptr<FilterEffects> make(int scratchMode, bool highPrecision = true,
                                        const char* store = "none") {
        userData.scratchMode = scratchMode;
        return std::make_unique<FilterEffects>(highPrecision, store, userData, fixture.engine().display(),
                                               rng);
    }
    const std::string path = "Resource/Scratch4/color.jpg";

    // Declaration order matters: userData takes the fixture's storage, the logger and rng in its
    // initialiser, so those three must be constructed before it, and they are destroyed after it.
    testing_support::EngineFixture fixture;
    foundation::Logger logger{[](const std::string&) {}};
    // The solid-colour test replays this seed in a second generator, so nothing may draw from rng
    // before its first build, or the two sequences part.
    engine::Rng rng{7};
    foundation::UserData userData{fixture.storage(), logger, rng};
};

TEST_F(FilterEffectsTest, TheListHasCrystallizeOnlyWithPreciseShadersOffApplesStore) {
    const std::vector<std::string> seven = {"solidColor", "blackAndWhite", "swirl", "opTile",
                                            "bulge",      "crystallize",   "invert"};
    const std::vector<std::string> six = {"solidColor", "blackAndWhite", "swirl",
                                          "opTile",     "bulge",         "invert"};
    // expected is a reference, so the two lists above must outlive the table.
    struct Case {
        bool highPrecision;
        const char* store;
        const std::vector<std::string>& expected;
    };
    // Both conditions count: precise shaders with "apple" still give six, and so does "google"
    // without precise shaders.
    const Case cases[] = {
        {true, "none", seven}, {true, "google", seven}, {true, "amazon", seven},
        {true, "apple", six},  {false, "google", six},  {false, "apple", six},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FilterEffects::effectListFor(c.highPrecision, c.store), c.expected)
            << c.highPrecision << " " << c.store;
}

// Positions are stored from 1 and entries are counted from 0, so 3 gives entry 2 and 7 gives entry
// 6, the last of seven. 8 is past the end and gives none.
TEST_F(FilterEffectsTest, OnlyAWholeNumberFromOneToTheCountNamesAnEntry) {
    struct Case {
        // A double, so that fractions can be tried: 2.5 must not be cut to 2, nor 0.999 rounded up
        // to 1.
        double scratchMode;
        std::optional<size_t> entry;
    };
    const Case cases[] = {{1, 0},
                          {7, 6},
                          {3, 2},
                          {0, std::nullopt},
                          {-1, std::nullopt},
                          {-7, std::nullopt},
                          {2.5, std::nullopt},
                          {0.999, std::nullopt},
                          {8, std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(FilterEffects::entryFor(c.scratchMode, 7), c.entry) << c.scratchMode;
}

// Each row: the stored position and the device, then the first cover, what the module wrote at
// load, and what the first effect change shows and stores.
TEST_F(FilterEffectsTest, StoredPositionGivesTheFirstCoverAndTheNextChange) {
    struct Case {
        int stored;
        bool highPrecision;
        // Empty when the stored number names no entry and is left alone, as with 0 and -4. A
        // number past the end is different: it is replaced at load.
        std::optional<std::string> nameAtLoad;
        int storedAtLoad;
        std::string firstCover;
        std::string next;
        int storedAfterNext;
    };
    // The same number can mean different effects: position 6 is invert in the list of six but
    // crystallize in the list of seven. The step after the last entry wraps, so 6 of six goes to
    // 1.
    const Case cases[] = {
        // Seven effects saved on another device: this one starts from the top.
        {7, false, "solidColor", 1, "solidColor", "blackAndWhite", 2},
        {7, true, "invert", 7, "invert", "solidColor", 1},
        {6, false, "invert", 6, "invert", "solidColor", 1},
        {6, true, "crystallize", 6, "crystallize", "invert", 7},
        // Naming no entry: the solid colour first, nothing written until the change.
        {0, true, std::nullopt, 0, "solidColor", "blackAndWhite", 2},
        {-4, true, std::nullopt, -4, "solidColor", "blackAndWhite", 2},
        {1, true, "solidColor", 1, "solidColor", "blackAndWhite", 2},
        {2, true, "blackAndWhite", 2, "blackAndWhite", "swirl", 3},
    };
    for (const Case& c : cases) {
        auto effects = make(c.stored, c.highPrecision);
        SCOPED_TRACE(testing::Message() << "stored " << c.stored << " precise " << c.highPrecision);
        EXPECT_EQ(effects->getCurrentEffectName(), c.nameAtLoad);
        EXPECT_EQ(userData.scratchMode, c.storedAtLoad);
        // The build has to come before nextEffect: with 0 stored there is no current name until
        // the build settles on solidColor, and the change then moves on from there to
        // blackAndWhite and stores 2.
        auto layer =
            effects->getCurrentEffect(&fixture.engine().display().stage(), ScratchConfig::colorImage, path);
        EXPECT_EQ(layer.name, c.firstCover);
        EXPECT_EQ(effects->getCurrentEffectName(), c.firstCover);
        EXPECT_EQ(userData.scratchMode, c.storedAtLoad) << "a build writes nothing";
        effects->nextEffect();
        EXPECT_EQ(effects->getCurrentEffectName(), c.next);
        EXPECT_EQ(userData.scratchMode, c.storedAfterNext);
    }
}

TEST_F(FilterEffectsTest, TheEffectButtonCyclesThroughTheWholeList) {
    for (bool precise : {true, false}) {
        auto effects = make(1, precise);
        const size_t count = effects->effects().size();
        // As many steps as there are entries lead back to the start: with seven, 1 goes up to 7
        // and the last step returns to 1.
        for (size_t i = 0; i < count; ++i) effects->nextEffect();
        EXPECT_EQ(effects->getCurrentEffectName(), "solidColor");
        EXPECT_EQ(userData.scratchMode, 1);
        EXPECT_EQ(count, precise ? 7u : 6u);
    }
}

// Each solid-colour build draws a pattern from 1 to 3, then red, green and blue in percent, from
// the shared random source: a restart gets a pattern and a tint of its own.
TEST_F(FilterEffectsTest, EverySolidColourBuildDrawsItsOwnPatternAndTint) {
    auto effects = make(1);
    // Same seed as the fixture's rng, so it predicts each build's draws. The order must match too:
    // swapping two draws or adding one would shift all later values.
    engine::Rng reference{7};
    auto& stage = fixture.engine().display().stage();
    // 1 stars, 2 paws, 3 crosshairs.
    const char* const patterns[] = {"Resource/Images/Extra/patterns_stars.jpg",
                                    "Resource/Images/Extra/patterns_paws.jpg",
                                    "Resource/Images/Extra/patterns_crosshairs.jpg"};
    std::set<std::string> seen;
    // The seed is fixed, so these twelve builds draw the same patterns on each run and the check
    // that all three appear cannot fail by chance.
    for (int build = 0; build < 12; ++build) {
        const auto pattern = reference.range(1, 3);
        // Divided as float because the colours are compared exactly; a draw of 37 gives 0.37f, and
        // 0 and 100 give the ends 0 and 1.
        const float r = static_cast<float>(reference.range(0, 100)) / 100.0f;
        const float g = static_cast<float>(reference.range(0, 100)) / 100.0f;
        const float b = static_cast<float>(reference.range(0, 100)) / 100.0f;
        auto layer = effects->getCurrentEffect(&stage, ScratchConfig::colorImage, path);
        // ASSERT rather than EXPECT, since the lines below dereference the layer.
        ASSERT_NE(layer.layer, nullptr);
        EXPECT_EQ(layer.layer->imagePath, patterns[pattern - 1]);
        seen.insert(layer.layer->imagePath);
        ASSERT_TRUE(layer.tint);
        EXPECT_EQ(*layer.tint, (engine::Color{r, g, b, 1}));
        EXPECT_EQ(layer.layer->fill, *layer.tint) << "the tint multiplies the pattern";
        EXPECT_FALSE(layer.layer->fillEffect);
        EXPECT_EQ(layer.layer->width, 570);
        EXPECT_EQ(layer.layer->height, 360);
        // Takes the layer off the stage, so that the builds of this loop do not pile up there.
        layer.layer->removeSelf();
    }
    EXPECT_EQ(seen.size(), 3u) << "every pattern came up";
}

TEST_F(FilterEffectsTest, EveryBuilderFiltersThePictureAtTheCoversCentre) {
    struct Case {
        const char* name;
        Kind kind;
        double intensity;  // swirl, bulge, sepia
    };
    // frostedGlass and sepia are in neither effect list, so the button never reaches them, yet
    // build() still makes them by name.
    const Case cases[] = {
        {"blackAndWhite", Kind::Grayscale, 1},
        {"swirl", Kind::Swirl, 0.4},
        {"opTile", Kind::OpTile, 1},
        {"bulge", Kind::Bulge, 1.7},
        {"crystallize", Kind::Crystallize, 1},
        {"invert", Kind::Invert, 1},
        {"frostedGlass", Kind::FrostedGlass, 1},
        {"sepia", Kind::Sepia, 1},
    };
    auto effects = make(1);
    auto& stage = fixture.engine().display().stage();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // build() is given the name directly, so the stored position plays no part and one object
        // serves all rows.
        auto layer = effects->build(c.name, &stage, ScratchConfig::colorImage, path);
        ASSERT_NE(layer.layer, nullptr);
        EXPECT_EQ(layer.name, c.name);
        EXPECT_FALSE(layer.tint);
        EXPECT_EQ(layer.layer->imagePath, path);
        EXPECT_EQ(layer.layer->x, 0);
        EXPECT_EQ(layer.layer->y, 0);
        EXPECT_EQ(layer.layer->width, 570);
        EXPECT_EQ(layer.layer->height, 360);
        ASSERT_TRUE(layer.layer->fillEffect);
        const engine::FillEffect& e = *layer.layer->fillEffect;
        EXPECT_EQ(e.kind, c.kind);
        // Intensity is compared for these three kinds alone; the 1 in the other rows is a filler
        // that no check reads.
        if (c.kind == Kind::Swirl || c.kind == Kind::Bulge || c.kind == Kind::Sepia) {
            EXPECT_EQ(e.intensity, c.intensity);
        }
        if (c.kind == Kind::Crystallize) {
            EXPECT_EQ(e.numTiles, 32);
        }
        if (c.kind == Kind::OpTile) {
            EXPECT_EQ(e.numPixels, 20);
            EXPECT_EQ(e.angle, 0);
            EXPECT_EQ(e.scale, 5);
        }
        layer.layer->removeSelf();
    }
    // An unknown name gives a null layer, not a fallback to the solid colour.
    EXPECT_EQ(effects->build("sparkle", &stage, ScratchConfig::colorImage, path).layer, nullptr);
}

}  // namespace
}  // namespace game
