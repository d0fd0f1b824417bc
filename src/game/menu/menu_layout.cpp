/*
 * Computes positions and sizes for the main menu and its house-ad tile from the screen size,
 * without drawing or keeping anything. Buttons scale with the screen height, while the background,
 * photo frames and margins have fixed sizes. The positions are centres, so a margin is measured
 * from an edge by adding half a side.
 */
#include "game/menu/menu_layout.hpp"

#include <algorithm>

namespace game::menu {

MenuLayout menuLayout(double w, double h, bool splashBackground, const std::string& bgFile) {
    MenuLayout m;
    constexpr const char* kDir = "Resource/Images/Backgrounds/";
    m.background = {.image = splashBackground ? std::string(kDir) + "splash.jpg" : bgFile,
                    .x = w / 2,
                    .y = h / 2,
                    .width = MenuLayout::kBackgroundWidth,
                    .height = MenuLayout::kBackgroundHeight};
    // The frames are filled in below either way; this flag alone tells the scene whether to draw
    // them.
    m.drawPolaroids = !splashBackground;
    struct Frame {
        double x, y, rotation;
    };
    // Centres as fractions of the screen, then degrees. On a 480 by 350 screen the first frame is
    // at (192, 120) and the last at (300, 250).
    const std::array<Frame, 4> frames{{{1.6 * w / 4, 1.2 * h / 3.5, -10},
                                       {w / 4, 2.5 * h / 3.5, 8},
                                       {3 * w / 4, 1.5 * h / 3.5, -5},
                                       {2.5 * w / 4, 2.5 * h / 3.5, 15}}};
    // The files are numbered from 1, so index 0 uses bgPolaroid1.png. frames and m.polaroids must
    // keep the same length, since the loop runs over the first and writes to the second.
    for (size_t i = 0; i < frames.size(); ++i)
        m.polaroids[i] = {.image = std::string(kDir) + "bgPolaroid" + std::to_string(i + 1) + ".png",
                          .x = frames[i].x,
                          .y = frames[i].y,
                          .width = MenuLayout::kFrameWidth,
                          .height = MenuLayout::kFrameHeight,
                          .rotation = frames[i].rotation};
    // For a height of 350 this is 50: the play button is then 100 wide, and the rate button's
    // centre is at (30, 30).
    const double small = h / 7;
    const double margin = MenuLayout::kMargin;
    m.play = {.x = w / 2, .y = h / 2, .side = 2 * h / 7};
    m.settings = {.x = w - margin - small / 2, .y = margin + small / 2, .side = small};
    m.rate = {.x = margin + small / 2, .y = margin + small / 2, .side = small};
    return m;
}

TileLayout houseAdTileLayout(double labelWidth, double labelHeight, double w, double h) {
    TileLayout t;
    t.width = std::max(labelWidth, TileLayout::kIconSide) + 10;
    // From the top: 10 of padding, the icon, a gap of 5, the label and 10 of padding. A label 20
    // high gives 20 + 5 + 90 + 20 = 135.
    t.height = labelHeight + 5 + TileLayout::kIconSide + 20;
    // The origin is the card's centre. For a height of 135 the icon runs from -57.5 to 32.5 and
    // the label from 37.5 to 57.5.
    t.iconTop = -t.height / 2 + 10;
    t.labelBottom = t.height / 2 - 10;
    // The card's size is unscaled, so it is multiplied by kScale before halving. A width of 100
    // puts the centre 50 from the right screen edge, 45 for the half card and 5 for the margin.
    t.x = w - MenuLayout::kMargin - TileLayout::kScale * t.width / 2;
    t.y = h - MenuLayout::kMargin - TileLayout::kScale * t.height / 2;
    return t;
}

}  // namespace game::menu
