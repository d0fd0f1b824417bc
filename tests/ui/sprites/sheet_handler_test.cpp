// sheetHandler: the worked example on the shipped settings layout, the box fitting, layer order,
// and layouts that cannot be built (one line, nothing on the stage).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/display/image_object.hpp"
#include "ui/sprites/sheet_fixture.hpp"

namespace {

using namespace sheet_testing;
using nlohmann::json;

// The settings popup's close button: trimmed 70 x 72 at (418, 95) on the 512 canvas, in a box
// 432 x 288 around (240, 160). The canvas fits as 288 x 288, a scale of 0.5625.
TEST(SheetHandlerTest, WorkedExampleCloseButton) {
    // The layer is asked for by name and by number, and both must give the same placement. Frame
    // numbers count from 1, so CloseButton is frame 3.
    SheetRig rig;
    auto sheet = rig.handler.createSheet(kSettingsLayout, kSettingsSheet);
    ASSERT_TRUE(sheet);
    // The canvas is 512 square and the box is wider than high, so the height decides: 288 / 512 =
    // 0.5625.
    const ui::SheetBox box{.width = 432, .height = 288, .centerX = 240, .centerY = 160};
    for (const ui::LayerRef& layer : {ui::LayerRef("CloseButton"), ui::LayerRef(3)}) {
        auto placed = rig.handler.createImageRect(sheet->imageSheet, sheet->layout, layer, box);
        ASSERT_TRUE(placed);
        // Size is the trimmed frame times the scale: 70 * 0.5625 = 39.375 and 72 * 0.5625 = 40.5.
        // The position is the frame's centre measured from the canvas centre: 418 + 35 - 256 =
        // 197, and 240 + 197 * 0.5625 = 350.8125. In the same way 95 + 36 - 256 = -125, and 160 -
        // 125 * 0.5625 = 89.6875.
        EXPECT_DOUBLE_EQ(placed->targetWidth, 39.375);
        EXPECT_DOUBLE_EQ(placed->targetHeight, 40.5);
        EXPECT_DOUBLE_EQ(placed->targetX, 350.8125);
        EXPECT_DOUBLE_EQ(placed->targetY, 89.6875);
        EXPECT_DOUBLE_EQ(placed->targetScale, 0.5625);
        EXPECT_EQ(placed->index, 3);
        EXPECT_EQ(placed->id, 3);
        // The image keeps its unscaled size and carries the fit in its scale, so its width and
        // height must be multiplied to get what is seen.
        const engine::ImageObject& img = *placed->image;
        EXPECT_DOUBLE_EQ(img.x, 350.8125);
        EXPECT_DOUBLE_EQ(img.y, 89.6875);
        EXPECT_DOUBLE_EQ(img.xScale, 0.5625);
        EXPECT_DOUBLE_EQ(img.yScale, 0.5625);
        EXPECT_DOUBLE_EQ(img.width * img.xScale, 39.375);
        EXPECT_DOUBLE_EQ(img.height * img.yScale, 40.5);
    }
    // The fit of the canvas alone, without any layer: the fitted size is the 288 square, not the
    // 432 x 288 box.
    ui::ScaleFit fit = rig.handler.getScale(sheet->layout, 432, 288);
    EXPECT_DOUBLE_EQ(fit.xScale, 0.5625);
    EXPECT_DOUBLE_EQ(fit.yScale, 0.5625);
    EXPECT_DOUBLE_EQ(fit.width, 288);
    EXPECT_DOUBLE_EQ(fit.height, 288);

    // Its touch area is its own frame: 39.375 wide around x 350.8125.
    int presses = 0;
    auto placed = rig.handler.createImageRect(sheet->imageSheet, sheet->layout, "CloseButton", box);
    // Only the Began phase is counted, so a full touch adds one. Returning true takes the touch.
    placed->image->addTouchListener([&](const engine::TouchEvent& e) {
        presses += e.phase == engine::TouchPhase::Began;
        return true;
    });
    // Half the shown width is 19.6875, so 19.5 from the centre still hits and 20 misses, on the
    // right and on the left.
    for (auto [x, hit] : {std::pair{350.8125, true}, std::pair{350.8125 + 19.5, true},
                          std::pair{350.8125 + 20, false}, std::pair{350.8125 - 20, false}}) {
        SCOPED_TRACE(x);
        // The listener's count runs on through the cases, so each one looks at the difference it
        // made.
        int before = presses;
        rig.fx.touch(engine::TouchPhase::Began, x, 89.6875);
        rig.fx.touch(engine::TouchPhase::Ended, x, 89.6875);
        EXPECT_EQ(presses - before, hit ? 1 : 0);
    }
}

// A frame of its own whole canvas (no source fields) fills the fitted box; a frame on a canvas
// keeps its offset from the canvas centre, scaled.
TEST(SheetHandlerTest, CanvasIsFittedIntoTheBoxAndCentredOnItsCentre) {
    // Canvas and frame are the same size, so the frame's centre falls on the box centre whatever
    // the scale.
    const ui::PreparedFrame whole{
        .x = 0, .y = 0, .width = 200, .height = 100, .srcWidth = 200, .srcHeight = 100};
    // The sheet position (7, 9) differs from the canvas position (0, 0) on purpose: only the
    // latter may move the placed frame.
    const ui::PreparedFrame corner{
        .x = 7, .y = 9, .width = 50, .height = 20, .srcX = 0, .srcY = 0, .srcWidth = 200, .srcHeight = 100};
    // The box lists width, height, centre x and centre y. The expected values are the fitted
    // canvas, then the frame's centre, then its shown size.
    struct Case {
        const char* what;
        ui::PreparedFrame frame;
        ui::SheetBox box;
        double fittedW, fittedH, x, y, shownW, shownH;
    };
    // The canvas ratio is 2 to 1 throughout. A 600 x 100 box is cut to 200 x 100, a 100 x 400 box
    // to 100 x 50. For the corner frame, the 300 x 50 box gives 100 x 50, a scale of 0.5, so its
    // offset of (-75, -40) becomes (-37.5, -20) and its size 25 x 10.
    const Case cases[] = {
        {"wider box: fitted to its height", whole, {600, 100, 300, 50}, 200, 100, 300, 50, 200, 100},
        {"taller box: fitted to its width", whole, {100, 400, 50, 200}, 100, 50, 50, 200, 100, 50},
        {"exact ratio", whole, {400, 200, 10, 20}, 400, 200, 10, 20, 400, 200},
        {"smaller box", whole, {20, 20, 0, 0}, 20, 10, 0, 0, 20, 10},
        // Corner frame: centre (25, 10) on a canvas centred at (100, 50), so (-75, -40) canvas units.
        {"corner, twice the canvas", corner, {400, 900, 240, 160}, 400, 200, 240 - 150, 160 - 80, 100, 40},
        {"corner, half the canvas", corner, {300, 50, 240, 160}, 100, 50, 240 - 37.5, 160 - 20, 25, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui::FramePlacement p = ui::placeFrame(c.frame, c.box);
        EXPECT_DOUBLE_EQ(p.fittedWidth, c.fittedW);
        EXPECT_DOUBLE_EQ(p.fittedHeight, c.fittedH);
        // One scale for both axes, or the artwork would be stretched.
        EXPECT_DOUBLE_EQ(p.sx, p.sy);
        EXPECT_DOUBLE_EQ(p.x, c.x);
        EXPECT_DOUBLE_EQ(p.y, c.y);
        EXPECT_DOUBLE_EQ(p.shownWidth, c.shownW);
        EXPECT_DOUBLE_EQ(p.shownHeight, c.shownH);
    }
}

// The ratio is width over height. One side is kept and the other shortened, so the result never
// exceeds the given size: 100 x 300 at 0.5 keeps its width and gets a height of 100 / 0.5 = 200.
TEST(SheetHandlerTest, FitToAspectTable) {
    struct Case {
        double w, h, ratio, wantW, wantH;
    };
    const Case cases[] = {
        {432, 288, 1, 288, 288},  // too wide: loses width
        {288, 432, 1, 288, 288},  // too narrow: loses height
        {300, 300, 1, 300, 300},  // exact
        {300, 100, 2, 200, 100}, {100, 100, 2, 100, 50},    {100, 300, 0.5, 100, 200},
        {200, 100, 2, 200, 100}, {432, 288, 1.5, 432, 288},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << " x " << c.h << " at " << c.ratio);
        engine::Size s = ui::fitToAspect(c.w, c.h, c.ratio);
        EXPECT_DOUBLE_EQ(s.width, c.wantW);
        EXPECT_DOUBLE_EQ(s.height, c.wantH);
    }
}

// A small layout over the settings sheet: frameIndex names its frames out of order (and out of
// alphabetical order), frame 2 has
// no name, frames 3 and 4 share a rectangle, frame 4 has no canvas fields.
const char* kOrderLayout = R"({
  "sheet": {"frames": [
      {"x": 1, "y": 1, "width": 502, "height": 422, "sourceX": 2, "sourceY": 40, "sourceWidth": 512, "sourceHeight": 512},
      {"x": 505, "y": 91, "width": 278, "height": 106, "sourceX": 134, "sourceY": 104, "sourceWidth": 512, "sourceHeight": 512},
      {"x": 785, "y": 91, "width": 24, "height": 20, "sourceX": 277, "sourceY": 218, "sourceWidth": 512, "sourceHeight": 512},
      {"x": 785, "y": 91, "width": 24, "height": 20}],
    "sheetContentWidth": 834, "sheetContentHeight": 424},
  "frameIndex": {"Corner": 4, "Tick": 3, "Panel": 1}
})";

// Layers are made for named frames only and in the order of their frame numbers, which is also the
// drawing order. Building from a freshly loaded sheet a second time must give the same names and
// numbers.
TEST(SheetHandlerTest, LayersComeInFrameOrderAndEveryBuildIsTheSame) {
    ScratchResources res;
    res.write("sheets/order.json", kOrderLayout);
    SheetRig rig(res.path());
    // The box equals the 512 canvas in size and centre, so frames with canvas fields are placed at
    // their canvas coordinates, with a scale of 1.
    const ui::SheetBox box{.width = 512, .height = 512, .centerX = 256, .centerY = 256};  // one unit per unit

    std::vector<json> builds;
    for (int pass = 0; pass < 2; ++pass) {
        auto sheet = rig.handler.createSheet("sheets/order", "sheets/app_settings_popup.png");
        ASSERT_TRUE(sheet);
        std::vector<std::string> order;
        json build;
        // The callback hears of each layer as it is made. Its order of calls is compared with the
        // names, its placements with the other pass.
        engine::Group* group = rig.handler.createAllFrames(
            sheet->imageSheet, sheet->layout, box, {}, [&](ui::SheetImage* layer, const std::string& name) {
                ASSERT_NE(layer, nullptr);
                order.push_back(name);
                build.push_back(
                    {name, layer->targetX, layer->targetY, layer->targetWidth, layer->targetHeight});
            });
        // Frames 1, 3 and 4. Walking the parsed frameIndex would give Corner, Panel, Tick instead,
        // since the JSON library keeps object keys sorted.
        EXPECT_EQ(order, (std::vector<std::string>{"Panel", "Tick", "Corner"}));
        // Four frames but three layers: frame 2 has no name and is left out.
        ASSERT_EQ(group->numChildren(), 3u);
        EXPECT_EQ(group->child(1)->width, 24);  // drawn in frame order, the tick above the panel
        EXPECT_EQ(group->parent(), &rig.tree().stage());
        builds.push_back(build);
    }
    ASSERT_EQ(builds.size(), 2u);
    EXPECT_EQ(builds[0], builds[1]);
    // The tick keeps its canvas place. The frame without canvas fields is its own canvas: it fills
    // the fitted box (512 wide, so 512 / 24 units per pixel), moved by its corner in the sheet.
    EXPECT_EQ(builds[0][1], json({"Tick", 277 + 12, 218 + 10, 24, 20}));
    const json& whole = builds[0][2];
    // The frame's ratio is 24 / 20 = 1.2, so in a square box the width decides and the height
    // comes to about 426.67.
    double scale = 512 / 24.0;
    EXPECT_EQ(whole[0], "Corner");
    // With its own rectangle as its canvas, the frame's source offset is its sheet position (785,
    // 91). Half the frame and half the canvas cancel out, so the whole corner, scaled, is added to
    // the box centre: about 17002.67 across, far outside the box.
    EXPECT_DOUBLE_EQ(whole[1].get<double>(), 256 + 785 * scale);
    EXPECT_DOUBLE_EQ(whole[2].get<double>(), 256 + 91 * scale);
    EXPECT_DOUBLE_EQ(whole[3].get<double>(), 512);
    EXPECT_DOUBLE_EQ(whole[4].get<double>(), 20 * scale);
}

TEST(SheetHandlerTest, CanvasImagePreparation) {
    // Built in memory, as preparing a layout needs neither a file nor an image. The first frame
    // has canvas fields, the second has none, so both branches are covered.
    ui::SheetLayout layout;
    layout.sheet = {.frames = {{.x = 5,
                                .y = 6,
                                .width = 10,
                                .height = 20,
                                .sourceX = 1,
                                .sourceY = 2,
                                .sourceWidth = 100,
                                .sourceHeight = 80},
                               {.x = 30, .y = 40, .width = 7, .height = 8}},
                    .sheetContentWidth = 64,
                    .sheetContentHeight = 64};
    // The last argument says what the frames are cut from: false takes their rectangles in the
    // packed sheet, true takes the same pieces from an image of the whole canvas.
    ui::PreparedLayout cut = ui::prepareLayout(layout, "t", false),
                       canvas = ui::prepareLayout(layout, "t", true);
    EXPECT_EQ(cut.frames[0].x, 5);
    EXPECT_EQ(cut.frames[0].srcX, 1);
    EXPECT_EQ(cut.frames[0].srcWidth, 100);
    EXPECT_EQ(cut.frames[1].srcX, 30);  // no source fields: its own rectangle is its canvas
    EXPECT_EQ(cut.frames[1].srcWidth, 7);
    EXPECT_EQ(cut.sheetContentWidth, 64);
    // On the canvas image the frame starts at its source offset (1, 2) instead of its sheet
    // position (5, 6), while its size stays 10 x 20.
    EXPECT_EQ(canvas.frames[0].x, 1);
    EXPECT_EQ(canvas.frames[0].y, 2);
    EXPECT_EQ(canvas.frames[0].width, 10);
    // The stated sheet size of 64 x 64 does not hold for a canvas image. The second frame's own 7
    // x 8 is taken, not the first frame's 100 x 80.
    EXPECT_EQ(canvas.sheetContentWidth, 7);  // the last frame's canvas
    EXPECT_EQ(canvas.sheetContentHeight, 8);
}

TEST(SheetHandlerTest, LayoutsThatCannotBeBuiltSayItOnceAndBuildNothing) {
    json good = json::parse(kOrderLayout);
    // Each change is made to a fresh copy of the good layout, so a case has exactly one thing
    // wrong and cannot be refused for another reason.
    auto with = [&](const std::function<void(json&)>& change) {
        json doc = good;
        change(doc);
        return doc.dump();
    };
    struct Case {
        const char* what;
        std::string text;  // the layout file; empty: no file
        std::string image = "sheets/app_settings_popup.png";
    };
    // Numbers written as text are refused, not converted. Layer numbers must be whole and from 1
    // to 4 here. The last two layout cases check the right edge: 700 + 278 = 978 passes the
    // sheet's 834, and 505 + 278 = 783 passes a stated 600.
    const Case cases[] = {
        {"no layout file", ""},
        {"not JSON", "{\"sheet\": "},
        {"not an object", "[1, 2]"},
        {"no sheet", with([](json& d) { d.erase("sheet"); })},
        {"no frames", with([](json& d) { d["sheet"]["frames"] = json::array(); })},
        {"frame size a text", with([](json& d) { d["sheet"]["frames"][0]["width"] = "502"; })},
        {"empty frame", with([](json& d) { d["sheet"]["frames"][1]["height"] = 0; })},
        {"canvas size zero", with([](json& d) { d["sheet"]["frames"][0]["sourceHeight"] = 0; })},
        {"source a text", with([](json& d) { d["sheet"]["frames"][0]["sourceX"] = "2"; })},
        {"no sheet size", with([](json& d) { d["sheet"].erase("sheetContentWidth"); })},
        {"layer of frame 0", with([](json& d) { d["frameIndex"]["Tick"] = 0; })},
        {"layer past the last frame", with([](json& d) { d["frameIndex"]["Tick"] = 5; })},
        {"layer of frame 1.5", with([](json& d) { d["frameIndex"]["Tick"] = 1.5; })},
        {"no frameIndex", with([](json& d) { d.erase("frameIndex"); })},
        {"frame outside the sheet", with([](json& d) { d["sheet"]["frames"][1]["x"] = 700; })},
        {"frames reaching past the stated sheet size",
         with([](json& d) { d["sheet"]["sheetContentWidth"] = 600; })},
        {"no sheet image", kOrderLayout, "sheets/none.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new directory for each case, so no layout is left over for the case without a file. It
        // is declared before the rig and therefore outlives it.
        ScratchResources res;
        if (!c.text.empty()) res.write("sheets/order.json", c.text);
        SheetRig rig(res.path());
        size_t stage = rig.stageCount();
        // Both handlers must refuse the same layouts.
        EXPECT_FALSE(rig.handler.createSheet("sheets/order", c.image));
        EXPECT_FALSE(rig.older.createSheet("sheets/order", c.image));
        // The count takes in the engine's warnings and errors too, so a failure reported by both
        // the engine and a handler would show up as an extra line.
        EXPECT_EQ(rig.lineCount(), 2u);  // one for each try
        EXPECT_EQ(rig.stageCount(), stage);
    }
}

TEST(SheetHandlerTest, LayerThatNamesNoFrameIsWarnedAndNotMade) {
    SheetRig rig;
    auto sheet = rig.handler.createSheet(kSettingsLayout, kSettingsSheet);
    ASSERT_TRUE(sheet);
    size_t stage = rig.stageCount();
    for (const ui::LayerRef& layer : {ui::LayerRef("Nope"), ui::LayerRef(0), ui::LayerRef(10)}) {
        size_t before = rig.lines.size();
        EXPECT_FALSE(
            rig.handler.createImageRect(sheet->imageSheet, sheet->layout, layer, {100, 100, 50, 50}));
        ASSERT_EQ(rig.lines.size(), before + 1);
        // The warning's own words and nothing after them but where it was said.
        const std::string& line = rig.lines.back();
        const std::string said = "[sheetHandler] Invalid index number";
        const size_t at = line.find(said);
        ASSERT_NE(at, std::string::npos) << line;
        const size_t next = line.find_first_not_of(' ', at + said.size());
        EXPECT_TRUE(next == std::string::npos || line[next] == '(') << line;
    }
    EXPECT_EQ(rig.stageCount(), stage);
}

TEST(SheetHandlerTest, MasksAreKeptOnTheLayersTheChooserPicks) {
    SheetRig rig;
    auto sheet = rig.handler.createSheet(kSettingsLayout, kSettingsSheet);
    ASSERT_TRUE(sheet);
    // Keeps a copy of each layer's mask by name, including the empty ones, so that layers without
    // a mask are counted as well.
    std::map<std::string, std::optional<ui::SheetMask>> masks;
    auto keep = [&](ui::SheetImage* layer, const std::string& name) { masks[name] = layer->mask; };
    // The chooser returns a mask file for a layer or nothing. Here one file exists, one is
    // missing, and the remaining layers get none.
    rig.handler.createFramesWithMask(
        sheet->imageSheet, sheet->layout, {432, 288, 240, 160},
        [](const std::string& name) -> std::optional<std::string> {
            if (name == "CloseButton") return "lib/popups/RatePopup/rate_popup.png";
            if (name == "Headline") return "lib/popups/none.png";
            return std::nullopt;
        },
        keep);
    // Checked before the look-ups below: reading a missing name from the map would add an empty
    // entry, which would pass for a layer without a mask.
    ASSERT_EQ(masks.size(), 9u);
    ASSERT_TRUE(masks["CloseButton"]);
    EXPECT_EQ(masks["CloseButton"]->file, "lib/popups/RatePopup/rate_popup.png");
    EXPECT_EQ(masks["CloseButton"]->x, 0);
    EXPECT_FALSE(masks["Headline"]);  // its file is missing: said once
    EXPECT_FALSE(masks["Popup"]);
    EXPECT_EQ(rig.lines.size(), 1u);

    // Cleared so that no mask from the first build can stand in for a layer of the second.
    masks.clear();
    // An empty chooser is allowed and means that no layer gets a mask.
    rig.handler.createFramesWithMask(sheet->imageSheet, sheet->layout, {432, 288, 240, 160}, {}, keep);
    for (const auto& [name, mask] : masks) EXPECT_FALSE(mask) << name;
}

// A mask is applied as a clip: the layer shows only the part inside the mask picture's box, centred
// on the layer (its place 0, 0), and takes touches only there; a mask bigger than the layer cuts
// nothing. The worked example's close button is 70 x 72 at (350.8125, 89.6875) with scale 0.5625.
TEST(SheetHandlerTest, AMaskClipsTheLayerToTheMaskPicturesBoxAroundItsCentre) {
    struct Case {
        const char* mask;
        double width, height;  // the layer's own units
    } cases[] = {
        {"Classes/Engine/circle.png", 32, 32},                    // 32 x 32
        {"Resource/Images/Backgrounds/bgPolaroid1.png", 70, 72},  // 184 x 120
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        SheetRig rig;
        auto sheet = rig.handler.createSheet(kSettingsLayout, kSettingsSheet);
        ASSERT_TRUE(sheet);
        const ui::PreparedFrame* frame = sheet->layout.frame(*sheet->layout.getFrameIndex("CloseButton"));
        ASSERT_TRUE(frame);
        auto placed = rig.handler.createImageRect(sheet->imageSheet, sheet->layout, "CloseButton",
                                                  {432, 288, 240, 160}, {.enabled = true, .file = c.mask});
        ASSERT_TRUE(placed);
        ASSERT_TRUE(placed->mask);
        engine::ImageObject& image = *placed->image;
        EXPECT_DOUBLE_EQ(image.width, c.width);
        EXPECT_DOUBLE_EQ(image.height, c.height);
        ASSERT_TRUE(image.source);
        EXPECT_DOUBLE_EQ(image.source->x, frame->x + (70 - c.width) / 2);
        EXPECT_DOUBLE_EQ(image.source->y, frame->y + (72 - c.height) / 2);
        EXPECT_DOUBLE_EQ(image.source->width, c.width);
        EXPECT_DOUBLE_EQ(image.source->height, c.height);
        EXPECT_DOUBLE_EQ(image.x, 350.8125);
        EXPECT_DOUBLE_EQ(image.y, 89.6875);
        EXPECT_DOUBLE_EQ(image.xScale, 0.5625);
        // The record keeps the fitted frame, as placed before the mask.
        EXPECT_DOUBLE_EQ(placed->targetWidth, 39.375);
        EXPECT_DOUBLE_EQ(placed->targetHeight, 40.5);
    }
}

}  // namespace
