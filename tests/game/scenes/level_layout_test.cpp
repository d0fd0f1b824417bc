// The chooser's layout and its back key, as tables: where each pack's cell and thumbnail go
// with and without the house-ad tile, where the tile goes for a few list lengths, the inside of
// the tile, and the answers to sequences of back presses.
#include <gtest/gtest.h>

#include <vector>

#include "game/scenes/level_back_presses.hpp"
#include "game/scenes/level_layout.hpp"

namespace game {
namespace {

constexpr double kEps = 1e-9;

struct CellCase {
    double h;
    std::optional<int> tileBefore;
    int pack;
    engine::Rect cell;
    engine::Point thumbnail;
};

// On the 569 x 320 screen the cell is 160 and a thumbnail 136 x 86.4; the tile (192 wide)
// before pack 11 moves packs 11 to 20 right by 192 and leaves packs 1 to 10 where they were.
TEST(LevelLayout, PlacesEachPackInItsColumnAndRow) {
    const std::vector<CellCase> cases = {
        {320, {}, 1, {0, 0, 160, 160}, {80, 101.8}},
        {320, {}, 2, {0, 160, 160, 160}, {80, 218.2}},
        {320, {}, 10, {640, 160, 160, 160}, {720, 218.2}},
        {320, {}, 11, {800, 0, 160, 160}, {880, 101.8}},
        {320, {}, 20, {1440, 160, 160, 160}, {1520, 218.2}},
        {320, 11, 1, {0, 0, 160, 160}, {80, 101.8}},
        {320, 11, 10, {640, 160, 160, 160}, {720, 218.2}},
        {320, 11, 11, {992, 0, 160, 160}, {1072, 101.8}},
        {320, 11, 12, {992, 160, 160, 160}, {1072, 218.2}},
        {320, 11, 20, {1632, 160, 160, 160}, {1712, 218.2}},
        // The cell follows the screen height: 192 on a 384 high screen, thumbnail 163.2 x 103.68.
        {384, {}, 1, {0, 0, 192, 192}, {96, 192 - 15 - 51.84}},
        {384, {}, 4, {192, 192, 192, 192}, {288, 192 + 15 + 51.84}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("h " + std::to_string(c.h) + " tile " + std::to_string(c.tileBefore.value_or(0)) +
                     " pack " + std::to_string(c.pack));
        const LevelLayout layout(c.h, c.h / 2, 20, 170, 108, c.tileBefore);
        const auto cell = layout.cellRect(c.pack);
        EXPECT_NEAR(cell.x, c.cell.x, kEps);
        EXPECT_NEAR(cell.y, c.cell.y, kEps);
        EXPECT_NEAR(cell.width, c.cell.width, kEps);
        EXPECT_NEAR(cell.height, c.cell.height, kEps);
        const auto thumb = layout.thumbnailCentre(c.pack);
        EXPECT_NEAR(thumb.x, c.thumbnail.x, kEps);
        EXPECT_NEAR(thumb.y, c.thumbnail.y, kEps);
    }
    const LevelLayout plain(320, 160, 20, 170, 108, {});
    EXPECT_NEAR(plain.thumbnailSize().width, 136, kEps);
    EXPECT_NEAR(plain.thumbnailSize().height, 86.4, kEps);
}

TEST(LevelLayout, TileStandsBeforeTheTopRowPackTheRuleGives) {
    struct Case {
        int numPacks;
        std::optional<int> position;
    };
    // floor(n / 2), moved on by one when that pack is in the bottom row; none for n <= 1.
    const std::vector<Case> cases = {{20, 11}, {5, 3}, {4, 3}, {3, 1}, {2, 1}, {1, {}}, {0, {}}};
    for (const auto& c : cases) EXPECT_EQ(houseAdPosition(c.numPacks), c.position) << "n = " << c.numPacks;

    const LevelLayout withTile(320, 160, 20, 170, 108, houseAdPosition(20));
    ASSERT_TRUE(withTile.tileCentre());
    EXPECT_NEAR(withTile.tileCentre()->x, 800 + 96, kEps);  // left edge at column 6's
    EXPECT_NEAR(withTile.tileCentre()->y, 160, kEps);
    EXPECT_NEAR(withTile.tileSize().height, 240, kEps);
    EXPECT_NEAR(withTile.contentWidth(), 1600 + 192, kEps);
    const LevelLayout without(320, 160, 20, 170, 108, {});
    EXPECT_FALSE(without.tileCentre());
    EXPECT_NEAR(without.contentWidth(), 1600, kEps);

    // The walk moves a position on a bottom-row pack to the next pack; past the list, no tile.
    EXPECT_EQ(LevelLayout(320, 160, 20, 170, 108, 10).tileBefore(), 11);
    EXPECT_EQ(LevelLayout(320, 160, 20, 170, 108, 20).tileBefore(), std::nullopt);
    EXPECT_EQ(LevelLayout(320, 160, 20, 170, 108, 21).tileBefore(), std::nullopt);
}

TEST(LevelLayout, TileFitsItsCreativeAndPutsButtonAndTitleInTheBands) {
    struct Case {
        const char* what;
        engine::Size creative;
        std::optional<engine::Size> button;
        double creativeScale, buttonY;
        std::optional<double> buttonScale;
        double titleMaxHeight;
    };
    // Tile 192 x 240. A wide creative fits the width: ih 102.4, bands of 68.8, offset 85.6.
    const std::vector<Case> cases = {
        {"wide creative, wide button", {300, 200}, engine::Size{200, 50}, 0.512, 85.6, 0.768, 38.4},
        {"wide creative, tall button",
         {300, 200},
         engine::Size{50, 50},
         0.512,
         85.6,
         68.8 / 50 * 0.9,
         68.8 * 0.9},
        {"wide creative, no button", {300, 200}, {}, 0.512, 85.6, {}, 24},
        {"tall creative fits the height", {100, 200}, {}, 0.96, 96 + 12, {}, 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto t = houseAdTileLayout({192, 240}, c.creative, c.button);
        EXPECT_NEAR(t.creativeScale, c.creativeScale, kEps);
        EXPECT_NEAR(t.buttonY, c.buttonY, kEps);
        EXPECT_NEAR(t.titleY, -c.buttonY, kEps);
        ASSERT_EQ(t.buttonScale.has_value(), c.buttonScale.has_value());
        if (c.buttonScale) {
            EXPECT_NEAR(*t.buttonScale, *c.buttonScale, kEps);
        }
        EXPECT_NEAR(t.titleMaxWidth, 0.9 * 192, kEps);
        EXPECT_NEAR(t.titleMaxHeight, c.titleMaxHeight, kEps);
    }
}

TEST(BackPresses, AnswersEachPressOfASequence) {
    using A = BackPresses::Answer;
    const A showHint{true, true}, consume{true, false}, passOn{false, false};
    struct Case {
        const char* what;
        std::vector<double> atMs;
        std::vector<A> answers;
    };
    const std::vector<Case> cases = {
        {"0.5 s apart: the second is passed on", {0, 500}, {showHint, passOn}},
        {"exactly 0.75 s apart: passed on", {1000, 1750}, {showHint, passOn}},
        {"0.76 s apart: both consumed, the running hint not started again", {0, 760}, {showHint, consume}},
        {"after a late second press the window counts from it", {0, 760, 1000}, {showHint, consume, passOn}},
        {"a late press after the hint's end starts a new one", {0, 1600}, {showHint, showHint}},
        {"once passed on, every further press is consumed",
         {0, 500, 900, 5000},
         {showHint, passOn, consume, consume}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BackPresses presses;
        for (size_t i = 0; i < c.atMs.size(); ++i) {
            const A got = presses.press(c.atMs[i]);
            EXPECT_EQ(got.consumed, c.answers[i].consumed) << "press " << i + 1;
            EXPECT_EQ(got.startHint, c.answers[i].startHint) << "press " << i + 1;
        }
    }
}

}  // namespace
}  // namespace game
