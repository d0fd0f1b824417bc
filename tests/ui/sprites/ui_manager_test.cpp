// The older sheet handler and UIManager: what the older createSheet also answers, its own log
// line and ratio, and UIManager's touch blocker in front of which the layers lie.
#include <gtest/gtest.h>

#include "engine/display/rect_object.hpp"
#include "ui/sprites/sheet_fixture.hpp"
#include "ui/sprites/ui_manager.hpp"

namespace {

using namespace sheet_testing;

TEST(LegacySheetHandlerTest, AnswersTheLoadedLayoutAndLogsEachPiece) {
    SheetRig rig;
    rig.logger.setGlobalLogLevel(foundation::Logger::DUMP);
    auto sheet = rig.older.createSheet(kSettingsLayout, kSettingsSheet);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->loaded.getSheet().frames.size(), 9u);  // what the particle factory counts
    EXPECT_EQ(sheet->loaded.sheet.frames[0].sourceX, 2);    // as stored, not prepared

    // Lines from createSheet are dropped here, so front() below is the first line that
    // createImageRect itself logs.
    rig.lines.clear();
    auto placed = rig.older.createImageRect(sheet->imageSheet, sheet->layout, "CloseButton",
                                            {.width = 432, .height = 288, .centerX = 240, .centerY = 160},
                                            {.enabled = true, .file = kSettingsSheet});
    ASSERT_TRUE(placed);
    ASSERT_FALSE(rig.lines.empty());
    EXPECT_NE(rig.lines.front().find("Creating puzzle piece for index CloseButton"), std::string::npos)
        << rig.lines.front();
    // The 512 canvas fits the 432 x 288 box as 288 x 288, scale 0.5625. The frame's centre is 418
    // + 35 = 453, which is 197 right of the canvas centre, so x = 240 + 197 * 0.5625 = 350.8125.
    EXPECT_DOUBLE_EQ(placed->targetX, 350.8125);  // placed as the current module places it
    EXPECT_FALSE(placed->mask);                   // the older module keeps no mask field

    EXPECT_EQ(rig.older.getWidthToHeightRatio(kSettingsLayout), 1.0);
}

TEST(LegacySheetHandlerTest, RatioOfAFrameWithoutCanvasIsItsOwn) {
    ScratchResources res;
    // The frame has no source fields, so its own 30 x 20 stands in for the canvas and the ratio is
    // 30 / 20 = 1.5. An empty frameIndex is enough, as no layer is looked up.
    res.write("sheets/plain.json", R"({"sheet": {"frames": [{"x": 0, "y": 0, "width": 30, "height": 20}],
        "sheetContentWidth": 834, "sheetContentHeight": 424}, "frameIndex": {}})");
    SheetRig rig(res.path());
    EXPECT_EQ(rig.older.getWidthToHeightRatio("sheets/plain"), 1.5);
    EXPECT_EQ(rig.older.getWidthToHeightRatio("sheets/none"), std::nullopt);
    // The count spans both calls: the ratio that was found logs nothing, the absent layout logs
    // one line.
    EXPECT_EQ(rig.lines.size(), 1u);
}

TEST(UIManagerTest, BlockerTakesEveryTouchOfTheBoxAndTheLayersLieAboveIt) {
    SheetRig rig;
    ui::UIManager manager(rig.older, rig.tree());
    manager.init();
    int below = 0, closePresses = 0;
    // Made before the sheet, so it lies beneath the blocker and the layers. It covers x 0 to 480
    // and y 0 to 320, and counts the touches that get past them.
    auto* under = rig.tree().newRect(nullptr, {.x = 240, .y = 160, .width = 480, .height = 320});
    under->addTouchListener([&](const engine::TouchEvent&) { return ++below, true; });

    std::vector<std::string> names;
    manager.createSheet({.blockTouch = true,
                         .layoutName = kSettingsLayout,
                         .imageSheetName = kSettingsSheet,
                         .targetWidth = 432,
                         .targetHeight = 288,
                         .centerPosX = 240,
                         .centerPosY = 160,
                         .callbacks = {[&](engine::DisplayObject* layer, const std::string& name) {
                             ASSERT_NE(layer, nullptr);
                             names.push_back(name);
                             if (name == "CloseButton")
                                 layer->addTouchListener(
                                     [&](const engine::TouchEvent&) { return ++closePresses, true; });
                         }}});
    // Nine layers plus the blocker, which is reported first through the same callback.
    ASSERT_EQ(names.size(), 10u);
    EXPECT_EQ(names.front(), "uiBackground");
    EXPECT_EQ(names[1], "Popup");
    EXPECT_EQ(names.back(), "SoundTick");

    rig.fx.touch(engine::TouchPhase::Began, 350.8125, 89.6875);  // the close button, on top
    EXPECT_EQ(closePresses, 1);
    // The box spans x 24 to 456, while the fitted canvas spans only 96 to 384, so x = 30 meets the
    // blocker but no layer. The listeners count events of any phase, so an added Ended could
    // change the totals.
    rig.fx.touch(engine::TouchPhase::Began, 30, 160);  // in the box, on no layer: the blocker's
    rig.fx.touch(engine::TouchPhase::Began, 5, 5);     // outside the box
    EXPECT_EQ(below, 1);
}

TEST(UIManagerTest, LayoutThatDoesNotLoadBuildsNothing) {
    SheetRig rig;
    ui::UIManager manager(rig.older, rig.tree());
    size_t stage = rig.stageCount();
    int calls = 0;
    manager.createSheet({.blockTouch = true,
                         .layoutName = "lib/popups/none",
                         .imageSheetName = kSettingsSheet,
                         .targetWidth = 432,
                         .targetHeight = 288,
                         .callbacks = {[&](engine::DisplayObject*, const std::string&) { ++calls; }}});
    // The blocker is reported through this callback too, so zero calls also means that no blocker
    // was announced, although blockTouch is set.
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(rig.stageCount(), stage);
    EXPECT_EQ(rig.lineCount(), 1u);
}

}  // namespace
