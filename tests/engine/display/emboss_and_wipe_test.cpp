// The two display pieces of the more-games header, drawn through the software renderer: a
// rectangle filled through a linear wipe (a soft edge, made once, remade when its fill or size
// changes), and embossed text (a highlight below-right and a shadow above-left of the glyphs,
// measuring as the plain text does).
#include <gtest/gtest.h>

#include <cstdlib>

#include <nlohmann/json.hpp>

#include "canvas_rig.hpp"
#include "engine/display/embossed_text.hpp"
#include "engine/display/fill_effect.hpp"
#include "engine/display/rect_object.hpp"

namespace {

using canvas_testing::CanvasRig;
using canvas_testing::Rgba;
using engine::Color;
using engine::FillEffect;

const FillEffect kSoftEdge{
    .kind = FillEffect::Kind::LinearWipe, .direction = {0, 1}, .smoothness = 1, .progress = 0.5};

engine::RectObject* cornerRect(engine::DisplayTree& tree, double x, double y, double w, double h,
                               Color fill) {
    auto* r = tree.newRect(nullptr, {.x = x, .y = y, .width = w, .height = h, .fill = fill});
    r->anchorX = r->anchorY = 0;
    return r;
}

TEST(RectFillEffect, ALinearWipeFadesTheBoxAlongItsDirectionAndIsMadeOnce) {
    CanvasRig rig(1, 200, 120);
    ASSERT_TRUE(rig.backend().ok());
    cornerRect(rig.tree(), 0, 0, 200, 120, {1, 1, 1, 1});
    auto* edge = cornerRect(rig.tree(), 20, 10, 100, 40, {0, 0, 0, 1});
    edge->fillEffect = kSoftEdge;
    const int texturesBefore = rig.backend().texturesMade;
    auto frame = rig.drawFrame();
    ASSERT_FALSE(frame.empty());
    // Black over white: the wiped top lets the white through, the bottom hardly any.
    const int top = rig.outputAt(frame, 60, 10)[0], middle = rig.outputAt(frame, 60, 30)[0],
              bottom = rig.outputAt(frame, 60, 49)[0];
    EXPECT_GT(top, 240);
    EXPECT_NEAR(middle, 128, 12);
    EXPECT_LT(bottom, 15);
    for (int y = 11; y < 50; ++y)
        EXPECT_LE(rig.outputAt(frame, 60, y)[0], rig.outputAt(frame, 60, y - 1)[0]) << "row " << y;
    // Only the box: beside it the white background.
    EXPECT_EQ(rig.outputAt(frame, 121, 49), (Rgba{255, 255, 255, 255}));
    // Made once, not at every frame.
    (void)rig.drawFrame();
    EXPECT_EQ(rig.backend().texturesMade, texturesBefore + 1);

    // A new fill is drawn, not the old pixels.
    edge->fill = {1, 0, 0, 1};
    frame = rig.drawFrame();
    const Rgba red = rig.outputAt(frame, 60, 49);
    EXPECT_GT(red[0], 240);
    EXPECT_LT(red[1], 15);
    // So is a new size.
    edge->height = 80;
    frame = rig.drawFrame();
    EXPECT_NEAR(rig.outputAt(frame, 60, 50)[1], 128, 12);

    nlohmann::json described;
    edge->describe(described);
    EXPECT_EQ(described["effect"], "linearWipe");
}

TEST(RectFillEffect, WithoutAnEffectARectangleIsAPlainFill) {
    CanvasRig rig(1, 200, 120);
    ASSERT_TRUE(rig.backend().ok());
    cornerRect(rig.tree(), 20, 10, 100, 40, {0, 0, 1, 1});
    const auto frame = rig.drawFrame();
    ASSERT_FALSE(frame.empty());
    EXPECT_EQ(rig.outputAt(frame, 60, 10), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(rig.outputAt(frame, 60, 49), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(rig.backend().texturesMade, 0);
}

// Mean place of the pixels that are mostly the one channel.
struct Spot {
    double x = 0, y = 0;
    int count = 0;
};
Spot spotOf(const CanvasRig& rig, const std::vector<Rgba>& frame, int channel, int width, int height) {
    Spot s;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Rgba p = rig.outputAt(frame, x, y);
            bool mostly = p[static_cast<size_t>(channel)] > 150;
            for (int k = 0; k < 3; ++k)
                if (k != channel) mostly = mostly && p[static_cast<size_t>(k)] < 90;
            if (!mostly) continue;
            s.x += x;
            s.y += y;
            ++s.count;
        }
    if (s.count) s.x /= s.count, s.y /= s.count;
    return s;
}

TEST(EmbossedText, HighlightBelowRightShadowAboveLeftTextOnTop) {
    CanvasRig rig(2, 400, 160);
    ASSERT_TRUE(rig.backend().ok());
    const engine::TextDef def{.text = "More Games", .x = 100, .y = 40, .font = "DejaVuSans", .fontSize = 32};
    auto* text = engine::newEmbossedText(rig.tree(), nullptr,
                                         {.text = def.text,
                                          .x = def.x,
                                          .y = def.y,
                                          .font = def.font,
                                          .fontSize = def.fontSize,
                                          .fill = {1, 1, 1, 1}},
                                         {.highlight = {1, 0, 0, 1}, .shadow = {0, 0, 1, 1}});
    ASSERT_TRUE(text);
    EXPECT_EQ(text->kindName(), "embossedText");
    EXPECT_EQ(text->parent(), &rig.tree().stage());
    EXPECT_EQ(rig.tree().find(text->handle()), text);
    // It lays out as the plain text does.
    auto* plain = rig.tree().newText(nullptr, def);
    EXPECT_DOUBLE_EQ(text->width, plain->width);
    EXPECT_DOUBLE_EQ(text->height, plain->height);
    plain->removeSelf();
    rig.tree().collectGarbage();

    const auto frame = rig.drawFrame();
    ASSERT_FALSE(frame.empty());
    const Spot highlight = spotOf(rig, frame, 0, 400, 160), shadow = spotOf(rig, frame, 2, 400, 160);
    ASSERT_GT(highlight.count, 20);
    ASSERT_GT(shadow.count, 20);
    // One unit each way at two pixels a unit: the two edges lie about four pixels apart.
    EXPECT_GT(highlight.x - shadow.x, 2);
    EXPECT_GT(highlight.y - shadow.y, 2);
    // The glyphs themselves stay white.
    int white = 0;
    for (const auto& p : frame) white += p[0] > 240 && p[1] > 240 && p[2] > 240;
    EXPECT_GT(white, highlight.count);
}

}  // namespace
