// The more-games screen's arithmetic on the 569-wide screen: the tile width and picture, the
// four columns ending 20 from the right edge, the second row under the fourth tile, a wide
// tile pushing its right-hand neighbour, the card's height, and the title length in bytes.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <vector>

#include "game/scenes/more_games_layout.hpp"

namespace {

using namespace game::more_games;
using engine::Point;
using engine::Size;

constexpr double kW = 569;

TEST(MoreGamesLayout, TileAndPictureOnTheWideScreen) {
    EXPECT_DOUBLE_EQ(tileWidth(kW), 117.25);
    EXPECT_DOUBLE_EQ(pictureSide(tileWidth(kW)), 97.25);
    EXPECT_DOUBLE_EQ(titleTop(tileWidth(kW)), 112.25);
    // 10 + picture + 5 + one line + 6.
    EXPECT_DOUBLE_EQ(backgroundHeight(tileWidth(kW), 22), 10 + 97.25 + 5 + 22 + 6);
}

TEST(MoreGamesLayout, PlacesTilesFourToARowInListOrder) {
    const double T = tileWidth(kW);
    struct Case {
        const char* what;
        std::vector<Size> tiles;
        std::vector<Point> want;
    };
    const Case cases[] = {
        {"titles that fit",
         {{T, 140}, {T, 140}, {T, 140}, {T, 140}},
         {{20, 10}, {157.25, 10}, {294.5, 10}, {431.75, 10}}},
        // The next row starts under the fourth tile, whatever its neighbours measure.
        {"a fifth tile",
         {{T, 150}, {T, 170}, {T, 160}, {T, 140}, {T, 140}},
         {{20, 10}, {157.25, 10}, {294.5, 10}, {431.75, 10}, {20, 10 + 140 + 10}}},
        {"a title wider than its tile",
         {{T, 140}, {150, 140}, {T, 140}, {T, 140}},
         {{20, 10}, {157.25, 10}, {157.25 + 150 + 20, 10}, {157.25 + 150 + 20 + T + 20, 10}}},
        {"two full rows and one more",
         std::vector<Size>(9, Size{T, 100}),
         {{20, 10},
          {157.25, 10},
          {294.5, 10},
          {431.75, 10},
          {20, 120},
          {157.25, 120},
          {294.5, 120},
          {431.75, 120},
          {20, 230}}},
        {"no tiles", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto at = placeTiles(c.tiles);
        ASSERT_EQ(at.size(), c.want.size());
        for (size_t i = 0; i < at.size(); ++i) {
            EXPECT_DOUBLE_EQ(at[i].x, c.want[i].x) << "tile " << i + 1;
            EXPECT_DOUBLE_EQ(at[i].y, c.want[i].y) << "tile " << i + 1;
        }
    }
    // The last tile of a row of fitting titles ends 20 from the right edge.
    const auto row = placeTiles(std::vector<Size>(4, Size{T, 140}));
    EXPECT_DOUBLE_EQ(row[3].x + T, kW - 20);
}

TEST(MoreGamesLayout, LongestTitleCountsBytes) {
    using nlohmann::json;
    struct Case {
        const char* what;
        std::vector<json> records;
        int want;
    };
    const Case cases[] = {
        {"the longest wins", {{{"title", "Sky"}}, {{"title", "Ocean Friends"}}, {{"title", "Farm"}}}, 13},
        // Two bytes a letter in UTF-8: "Åäö" is six bytes.
        {"bytes, not letters", {{{"title", "Åäö"}}, {{"title", "abcde"}}}, 6},
        {"no title, a number, not a record",
         {json::object(), {{"title", 12345678}}, json("a record that is a text"), {{"title", "ab"}}},
         2},
        {"nothing", {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(longestTitleBytes(c.records), c.want);
    }
}

}  // namespace
