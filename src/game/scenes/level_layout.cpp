/*
 * Turns the screen height and pack count into cell, thumbnail and ad-tile positions. The
 * constructor settles once where the tile stands; cell and thumbnail positions take their shift
 * from that one result. The inside of a tile is worked out separately, from image sizes alone.
 */
#include "game/scenes/level_layout.hpp"

namespace game {

std::optional<int> houseAdPosition(int numPacks) {
    if (numPacks <= 1) return std::nullopt;
    // 6 packs give 3, a top-row pack, which stands; 4 give 2, a bottom-row pack, so the answer
    // becomes 3.
    const int p = numPacks / 2;
    // A tile before a bottom-row pack would split a column.
    return LevelLayout::isTopRow(p) ? p : p + 1;
}

LevelLayout::LevelLayout(double screenHeight, double centerY, int numPacks, double iconWidth,
                         double iconHeight, std::optional<int> tileBefore)
    : m_cell(screenHeight / 2),
      m_centerY(centerY),
      m_numPacks(numPacks),
      m_iconAspect(iconWidth > 0 ? iconHeight / iconWidth : 0) {
    // The chooser's walk: reaching the position on a bottom-row pack moves it on by one.
    if (!tileBefore) return;
    int at = *tileBefore;
    for (int i = 1; i <= numPacks; ++i) {
        if (i != at) continue;
        if (isTopRow(i)) {
            m_tileBefore = i;
            return;
        }
        // With 6 packs, position 2 becomes 3 and the next turn places the tile; with 2 packs the
        // loop ends first, without a tile.
        at = i + 1;
    }
}

double LevelLayout::shiftOf(int pack) const {
    // The tile's own column moves too, as the tile takes its left edge: on cells of 160 with the
    // tile before pack 3, pack 4 goes from x 160 to 352.
    return m_tileBefore && column(pack) >= column(*m_tileBefore) ? tileSize().width : 0;
}

engine::Rect LevelLayout::cellRect(int pack) const {
    return {(column(pack) - 1) * m_cell + shiftOf(pack), (row(pack) - 1) * m_cell, m_cell, m_cell};
}

engine::Size LevelLayout::thumbnailSize() const {
    const double width = kThumbnailShare * m_cell;
    return {width, width * m_iconAspect};
}

engine::Point LevelLayout::thumbnailInCell(int pack) const {
    const double half = thumbnailSize().height / 2;
    // The two rows' thumbnails face each other across the screen's middle.
    return {m_cell / 2, isTopRow(pack) ? m_cell - kThumbnailInset - half : kThumbnailInset + half};
}

engine::Point LevelLayout::thumbnailCentre(int pack) const {
    const auto cell = cellRect(pack);
    const auto in = thumbnailInCell(pack);
    return {cell.x + in.x, cell.y + in.y};
}

std::optional<engine::Point> LevelLayout::tileCentre() const {
    if (!m_tileBefore) return std::nullopt;
    return engine::Point{(column(*m_tileBefore) - 1) * m_cell + tileSize().width / 2, m_centerY};
}

double LevelLayout::contentWidth() const {
    const int columns = column(m_numPacks);
    return columns * m_cell + (m_tileBefore ? tileSize().width : 0);
}

HouseAdTileLayout houseAdTileLayout(engine::Size tile, engine::Size creative,
                                    std::optional<engine::Size> button) {
    HouseAdTileLayout out;
    const double W = tile.width, H = tile.height;
    if (creative.width > 0 && creative.height > 0) {
        const bool wider = creative.width / creative.height > W / H;
        // A 400 x 400 creative on a 192 x 240 tile is limited by width: 192 / 400 * 0.8 = 0.384,
        // so it is 153.6 high with bands of 43.2.
        out.creativeScale = (wider ? W / creative.width : H / creative.height) * 0.8;
    }
    out.creativeHeight = creative.height * out.creativeScale;
    const double band = (H - out.creativeHeight) / 2;
    const double offset = out.creativeHeight / 2 + band / 2;
    out.buttonY = offset;
    out.titleY = -offset;
    out.titleMaxWidth = 0.9 * W;
    out.titleMaxHeight = 0.1 * H;
    if (button && button->width > 0 && button->height > 0 && band > 0) {
        const bool wider = button->width / button->height > W / band;
        out.buttonScale = wider ? W / button->width * 0.8 : band / button->height * 0.9;
        out.titleMaxHeight = button->height * *out.buttonScale;
    }
    return out;
}

}  // namespace game
