// The menu's numbers on the 569 x 320 simulator screen and on an upright 320 x 480 one: the
// background, the four frames, the three buttons, and the house-ad tile for a text label, a
// picture label and a label wider than the icon.
#include <gtest/gtest.h>

#include "game/menu/menu_layout.hpp"

namespace game::menu {
namespace {

constexpr double kEps = 1e-9;

TEST(MenuLayoutTest, PlacesFramesAndButtons) {
    const MenuLayout m = menuLayout(569, 320, false, "Resource/Images/Backgrounds/floor.jpg");
    EXPECT_EQ(m.background.image, "Resource/Images/Backgrounds/floor.jpg");
    EXPECT_NEAR(m.background.x, 284.5, kEps);
    EXPECT_NEAR(m.background.y, 160, kEps);
    EXPECT_EQ(m.background.width, 570);
    EXPECT_EQ(m.background.height, 360);
    ASSERT_TRUE(m.drawPolaroids);
    struct Want {
        const char* image;
        double x, y, rotation;
    };
    const Want want[4] = {{"Resource/Images/Backgrounds/bgPolaroid1.png", 227.6, 1.2 * 320 / 3.5, -10},
                          {"Resource/Images/Backgrounds/bgPolaroid2.png", 142.25, 2.5 * 320 / 3.5, 8},
                          {"Resource/Images/Backgrounds/bgPolaroid3.png", 426.75, 1.5 * 320 / 3.5, -5},
                          {"Resource/Images/Backgrounds/bgPolaroid4.png", 355.625, 2.5 * 320 / 3.5, 15}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m.polaroids[i].image, want[i].image);
        EXPECT_NEAR(m.polaroids[i].x, want[i].x, kEps);
        EXPECT_NEAR(m.polaroids[i].y, want[i].y, kEps);
        EXPECT_EQ(m.polaroids[i].rotation, want[i].rotation);
        EXPECT_EQ(m.polaroids[i].width, 184);
        EXPECT_EQ(m.polaroids[i].height, 120);
    }
    const double small = 320.0 / 7;
    EXPECT_NEAR(m.play.x, 284.5, kEps);
    EXPECT_NEAR(m.play.y, 160, kEps);
    EXPECT_NEAR(m.play.side, 640.0 / 7, kEps);
    EXPECT_NEAR(m.settings.x, 569 - 5 - small / 2, kEps);
    EXPECT_NEAR(m.settings.y, 5 + small / 2, kEps);
    EXPECT_NEAR(m.rate.x, 5 + small / 2, kEps);
    EXPECT_NEAR(m.rate.y, 5 + small / 2, kEps);
    EXPECT_NEAR(m.settings.side, small, kEps);
    EXPECT_NEAR(m.rate.side, small, kEps);
}

TEST(MenuLayoutTest, SplashBackgroundHasNoFrames) {
    const MenuLayout m = menuLayout(320, 480, true, "Resource/Images/Backgrounds/floor.jpg");
    EXPECT_EQ(m.background.image, "Resource/Images/Backgrounds/splash.jpg");
    EXPECT_NEAR(m.background.x, 160, kEps);
    EXPECT_NEAR(m.background.y, 240, kEps);
    EXPECT_FALSE(m.drawPolaroids);
    EXPECT_NEAR(m.settings.x, 320 - 5 - 480.0 / 14, kEps);
}

TEST(MenuLayoutTest, TileIsTheWiderOfIconAndLabelPlusTen) {
    struct Case {
        double labelW, labelH, width, height;
    };
    // A text label under 90, the picture label (81 wide), and a label wider than the icon.
    const Case cases[] = {{62, 24, 100, 139}, {81, 30, 100, 145}, {120, 20, 130, 135}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.labelW);
        const TileLayout t = houseAdTileLayout(c.labelW, c.labelH, 569, 320);
        EXPECT_NEAR(t.width, c.width, kEps);
        EXPECT_NEAR(t.height, c.height, kEps);
        EXPECT_NEAR(t.iconTop, -c.height / 2 + 10, kEps);
        EXPECT_NEAR(t.labelBottom, c.height / 2 - 10, kEps);
        // The scaled card's right and bottom edges lie 5 inside the corner.
        EXPECT_NEAR(t.x + 0.9 * t.width / 2, 564, kEps);
        EXPECT_NEAR(t.y + 0.9 * t.height / 2, 315, kEps);
    }
}

}  // namespace
}  // namespace game::menu
