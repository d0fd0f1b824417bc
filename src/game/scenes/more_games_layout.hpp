// Where the more-games screen puts its header and its tiles: pure arithmetic on the screen
// width and the tiles' measured sizes, so the whole layout can be checked without a display.
// Tiles go four to a row in list order from the list content's top-left; a tile's title is
// measured at one size common to all of them, and a title wider than its tile widens the tile
// as a group and pushes the next tile of the row to the right. Nothing here fails: an empty
// list of tiles places nothing.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/geometry.hpp"

namespace game::more_games {

// The header: a blue band with a soft shadow under it, the back button and the title.
inline constexpr double kHeaderHeight = 50;
inline constexpr double kShadowTop = 48, kShadowHeight = 5;
inline constexpr double kBackButtonInset = 5, kBackButtonSide = kHeaderHeight - 10;
inline constexpr double kTitleSize = 32, kTitleCentreY = kHeaderHeight / 2;
inline constexpr const char* kHeaderColor = "#03A9F4";
// The list under the header, with room after its last row.
inline constexpr double kListTop = kHeaderHeight, kListBottomPadding = 15;

// The tiles.
inline constexpr int kColumns = 4;
inline constexpr double kLeftMargin = 20, kGap = 20, kRowGap = 10, kFirstRowTop = 10;
inline constexpr double kPictureInset = 10, kTitleGap = 5, kBelowTitle = 6;
inline constexpr double kCornerRadius = 4, kTileAlpha = 0.7;

// T: four tiles and five gaps of 20 across the screen width w.
constexpr double tileWidth(double w) {
    return (w - 2 * kLeftMargin - (kColumns - 1) * kGap) / kColumns;
}
// The square picture, inset 10 from the tile's left and top.
constexpr double pictureSide(double tile) {
    return tile - 2 * kPictureInset;
}
// The title's top centre in the tile: 5 below the picture.
constexpr double titleTop(double tile) {
    return kPictureInset + pictureSide(tile) + kTitleGap;
}
// The dark card under a tile: the picture, the gap, one title line of lineHeight and 6 more.
constexpr double backgroundHeight(double tile, double lineHeight) {
    return titleTop(tile) + lineHeight + kBelowTitle;
}

// The longest title among the records in bytes (the common size fits that many letters "a");
// 0 when no record has a title.
int longestTitleBytes(const std::vector<nlohmann::json>& records);

// The top-left corner of each tile in the list's content, from the tiles' sizes as groups (a
// wide title included): x is 20 for the first of a row and the previous tile's right edge + 20
// after it; the row's top grows by the height of its fourth tile + 10.
std::vector<engine::Point> placeTiles(const std::vector<engine::Size>& tiles);

}  // namespace game::more_games
