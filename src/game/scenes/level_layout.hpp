// Where the picture chooser puts its thumbnails and its house-ad tile: pure arithmetic on the
// screen height, so the whole layout can be checked without a display. Packs go column by
// column in list order (pack i, from 1, to row ((i - 1) mod 2) + 1 and column ceil(i / 2)) on
// cells of side h / 2; a house-ad tile 1.2 cells wide stands before a top-row pack and pushes
// every later column right by its width. All positions are in the list's content coordinates
// (origin at the content's top-left, y downward). Nothing here fails: a pack number outside
// 1..numPacks still gets the cell its column and row would give.
#pragma once

#include <optional>

#include "engine/core/geometry.hpp"

namespace game {

// The thumbnail's share of its cell, its inset from the cell edge that faces the other row,
// and the house-ad tile's size, in cells.
inline constexpr double kThumbnailShare = 0.85;
inline constexpr double kThumbnailInset = 15;
inline constexpr double kTileWidthCells = 1.2;
inline constexpr double kTileHeightCells = 1.5;

// The pack the house-ad tile stands before: p = floor(n / 2), moved on to p + 1 when p would be
// a bottom-row pack; nothing for n <= 1.
std::optional<int> houseAdPosition(int numPacks);

class LevelLayout {
  public:
    // screenHeight: h; centerY: where the tile's centre goes; iconWidth/iconHeight: the
    // thumbnail descriptor's aspect; tileBefore: the position the rule gave, or nothing when
    // there is no tile. A position on a bottom-row pack moves on to the next pack, as the
    // chooser's walk does; one beyond the packs places no tile.
    LevelLayout(double screenHeight, double centerY, int numPacks, double iconWidth, double iconHeight,
                std::optional<int> tileBefore);

    double cell() const { return m_cell; }
    int numPacks() const { return m_numPacks; }
    static int column(int pack) { return (pack + 1) / 2; }
    static int row(int pack) { return (pack - 1) % 2 + 1; }
    static bool isTopRow(int pack) { return row(pack) == 1; }

    // The pack the tile stands before after the walk, or nothing.
    std::optional<int> tileBefore() const { return m_tileBefore; }
    // The cell of the pack, top-left and size.
    engine::Rect cellRect(int pack) const;
    engine::Size thumbnailSize() const;
    // The thumbnail's centre in its cell (the cell's top-left is 0, 0).
    engine::Point thumbnailInCell(int pack) const;
    // The thumbnail's centre in content coordinates.
    engine::Point thumbnailCentre(int pack) const;
    engine::Size tileSize() const { return {kTileWidthCells * m_cell, kTileHeightCells * m_cell}; }
    // The tile's centre, when there is a tile.
    std::optional<engine::Point> tileCentre() const;
    // From the first column's left edge to the last column's right edge.
    double contentWidth() const;

  private:
    double shiftOf(int pack) const;

    double m_cell;
    double m_centerY;
    int m_numPacks;
    double m_iconAspect;  // height / width
    std::optional<int> m_tileBefore;
};

// The inside of a house-ad tile W x H centred on its origin: the creative fitted to the tile
// keeping its aspect then shrunk to 0.8; the install button and the title centred in the bands
// below and above the creative. Sizes are the images' natural sizes.
struct HouseAdTileLayout {
    double creativeScale = 0, creativeHeight = 0;
    std::optional<double> buttonScale;  // none without a button picture
    double buttonY = 0;                 // below the tile's centre (positive)
    double titleY = 0;                  // above the tile's centre (negative)
    double titleMaxWidth = 0, titleMaxHeight = 0;
};
HouseAdTileLayout houseAdTileLayout(engine::Size tile, engine::Size creative,
                                    std::optional<engine::Size> button);

}  // namespace game
