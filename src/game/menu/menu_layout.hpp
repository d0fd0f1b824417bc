// Where the main menu puts its pictures and buttons, in content units, from the screen's width
// and height: the background (570 by 360, centred), the four photo frames over the floor, the
// play button (2 h / 7 square, centred) and the settings and rate buttons (h / 7 square, in the
// top-right and top-left corners, 5 from the edges), and the house-ad tile's geometry. Pure
// numbers; the scene builds from them.
#pragma once

#include <array>
#include <string>

namespace game::menu {

struct Placed {
    std::string image;
    double x = 0, y = 0, width = 0, height = 0;
    double rotation = 0;  // degrees, clockwise
};

struct ButtonPlace {
    double x = 0, y = 0, side = 0;
};

struct MenuLayout {
    static constexpr double kBackgroundWidth = 570, kBackgroundHeight = 360;
    static constexpr double kFrameWidth = 184, kFrameHeight = 120;
    static constexpr double kMargin = 5;

    Placed background;
    // Drawn in this order over the floor; not drawn over the splash picture.
    std::array<Placed, 4> polaroids;
    bool drawPolaroids = true;
    ButtonPlace play, settings, rate;
};

// splashBackground: the settings' showSplashImage; bgFile: the floor picture of the scene state.
MenuLayout menuLayout(double w, double h, bool splashBackground, const std::string& bgFile);

// The house-ad tile: a dark card with the icon (90 by 90) at the top and the label under it,
// 10 inside the edges and 5 between; the card is the wider of the two plus 10. The group is
// drawn at 0.9 and placed so its right and bottom edges lie 5 inside the screen's corner.
struct TileLayout {
    static constexpr double kIconSide = 90, kScale = 0.9;
    double width = 0, height = 0;  // the card, before scaling
    double iconTop = 0;            // top edge of the icon, from the group's origin
    double labelBottom = 0;        // bottom edge of the label, from the group's origin
    double x = 0, y = 0;           // the group's place on the screen
};
TileLayout houseAdTileLayout(double labelWidth, double labelHeight, double w, double h);

}  // namespace game::menu
