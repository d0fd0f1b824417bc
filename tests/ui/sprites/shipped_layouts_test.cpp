// The three popup layouts in the resource tree: each loads with its sheet, every frame lies inside
// the sheet (and the sheet files are the size the layout says, the sharp one twice it), every
// layer lies on the 512 canvas, and the layers are the ones the popups wire by name.
#include <gtest/gtest.h>

#include <set>

#include "engine/storage/image_header.hpp"
#include "ui/sprites/sheet_fixture.hpp"

namespace {

using namespace sheet_testing;

struct Shipped {
    std::string layout;
    double width, height;
    std::set<std::string> layers;
};

const Shipped kShipped[] = {
    {kSettingsLayout,
     834,
     424,
     {"Popup", "Headline", "CloseButton", "MusicButton", "MusicTick", "ParentGateButton", "ParentGateTick",
      "SoundButton", "SoundTick"}},
    {"lib/popups/RatePopup/rate_popup",
     1364,
     446,
     {"Popup", "StarsAndLogo", "RateButton", "Header", "CloseButton"}},
    {"lib/popups/ParentGatePopup/parent_gate_popup",
     1744,
     376,
     {"Popup Shadow", "PopupBackground", "Lock", "Path", "Headline", "CloseButton", "TextBackground", "1",
      "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
};

TEST(ShippedLayoutsTest, EachLoadsAndEveryFrameLiesInsideItsSheet) {
    SheetRig rig;
    for (const Shipped& s : kShipped) {
        SCOPED_TRACE(s.layout);
        auto sheet = rig.handler.createSheet(s.layout, s.layout + ".png");
        ASSERT_TRUE(sheet);
        const ui::PreparedLayout& layout = sheet->layout;
        EXPECT_EQ(layout.sheetContentWidth, s.width);
        EXPECT_EQ(layout.sheetContentHeight, s.height);
        EXPECT_EQ(layout.frames.size(), s.layers.size());  // every frame is a layer
        std::set<std::string> names;
        for (const auto& [number, name] : layout.layersInOrder()) names.insert(name);
        EXPECT_EQ(names, s.layers);
        for (size_t i = 0; i < layout.frames.size(); ++i) {
            SCOPED_TRACE(i + 1);
            const ui::PreparedFrame& f = layout.frames[i];
            EXPECT_GE(f.x, 0);
            EXPECT_GE(f.y, 0);
            EXPECT_LE(f.x + f.width, s.width);
            EXPECT_LE(f.y + f.height, s.height);
            EXPECT_EQ(f.srcWidth, 512);
            EXPECT_EQ(f.srcHeight, 512);
            EXPECT_GE(f.srcX, 0);
            EXPECT_GE(f.srcY, 0);
            EXPECT_LE(f.srcX + f.width, 512);
            EXPECT_LE(f.srcY + f.height, 512);
        }
        for (auto [suffix, times] : {std::pair{".png", 1}, std::pair{"@2x.png", 2}}) {
            std::string error;
            auto header =
                engine::readImageHeader(fs::path(SCRATCH_RESOURCE_DIR) / (s.layout + suffix), &error);
            ASSERT_TRUE(header) << suffix << ": " << error;
            EXPECT_EQ(header->width, s.width * times) << suffix;
            EXPECT_EQ(header->height, s.height * times) << suffix;
        }
    }
    EXPECT_EQ(rig.lineCount(), 0u);
}

// The settings popup's rows: each tick sits in its row's check box, the three ticks sharing one
// rectangle of the sheet; the gate's keys are two rows of five, 71 apart, the rows 76 apart.
TEST(ShippedLayoutsTest, SharedRectanglesArePlacedEachByItsOwnCanvasPlace) {
    SheetRig rig;
    auto settings = rig.handler.createSheet(kSettingsLayout, kSettingsSheet);
    auto gate = rig.handler.createSheet("lib/popups/ParentGatePopup/parent_gate_popup",
                                        "lib/popups/ParentGatePopup/parent_gate_popup.png");
    ASSERT_TRUE(settings && gate);
    const ui::SheetBox canvas{.width = 512, .height = 512, .centerX = 256, .centerY = 256};
    auto at = [&](const ui::BuiltSheet& s, const std::string& layer) {
        auto placed = rig.handler.createImageRect(s.imageSheet, s.layout, layer, canvas);
        EXPECT_TRUE(placed) << layer;
        return placed ? engine::Point{placed->targetX, placed->targetY} : engine::Point{};
    };
    for (auto [tick, row] : {std::pair{"MusicTick", "MusicButton"}, std::pair{"SoundTick", "SoundButton"},
                             std::pair{"ParentGateTick", "ParentGateButton"}}) {
        SCOPED_TRACE(tick);
        const ui::PreparedFrame& f = *settings->layout.frame(*settings->layout.getFrameIndex(tick));
        EXPECT_EQ(f.x, 785);
        EXPECT_EQ(f.y, 91);
        // The row's check box is drawn 30 units square, 9 from its right end and 6 from its top.
        const ui::PreparedFrame& r = *settings->layout.frame(*settings->layout.getFrameIndex(row));
        engine::Point t = at(*settings, tick);
        EXPECT_NEAR(t.x, r.srcX + r.width - 9 - 15, 1);
        EXPECT_NEAR(t.y, r.srcY + 6 + 15, 1.5);
    }
    engine::Point one = at(*gate, "1");
    for (int key = 1; key <= 10; ++key) {
        SCOPED_TRACE(key);
        engine::Point p = at(*gate, std::to_string(key));
        EXPECT_DOUBLE_EQ(p.x, one.x + 71 * ((key - 1) % 5));
        EXPECT_DOUBLE_EQ(p.y, one.y + 76 * ((key - 1) / 5));
    }
}

}  // namespace
