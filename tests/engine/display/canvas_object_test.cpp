// The off-screen canvas, read back pixel by pixel: erase and normal stamps, images with their
// effects and tints, groups, refusals, and what drawing uploads.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "canvas_rig.hpp"
#include "engine/display/canvas_object.hpp"
#include "engine/display/draw_context.hpp"
#include "engine/display/fill_effect.hpp"
#include "engine/display/image_object.hpp"
#include "engine/display/picture_cache.hpp"
#include "engine/display/rect_object.hpp"

namespace {

using canvas_testing::CanvasRig;
using canvas_testing::gradient;
using canvas_testing::Rgba;
using engine::BaseDir;
using engine::BlendMode;

const std::string kBrush = "Resource/Images/Extra/brush.png";  // 64 units, opaque within 24 of its centre
const Rgba kCover{200, 100, 50, 255};

::testing::AssertionResult near(Rgba got, Rgba want, int tolerance = 1) {
    for (size_t i = 0; i < 4; ++i)
        if (std::abs(got[i] - want[i]) > tolerance)
            return ::testing::AssertionFailure()
                   << "got " << int(got[0]) << "," << int(got[1]) << "," << int(got[2]) << "," << int(got[3])
                   << " want " << int(want[0]) << "," << int(want[1]) << "," << int(want[2]) << ","
                   << int(want[3]);
    return ::testing::AssertionSuccess();
}

// A canvas of 120 x 80 units at the rig's scale, covered by one opaque colour.
engine::CanvasObject* coveredCanvas(CanvasRig& rig) {
    auto* canvas = rig.tree().newCanvas(nullptr, 120, 80);
    rig.writePicture("cover.png", 120, 80, [](int, int) { return kCover; });
    auto* cover = rig.image("cover.png");
    EXPECT_TRUE(cover && canvas->stamp(*cover));
    if (cover) cover->removeSelf();
    return canvas;
}

class CanvasEraseTest : public ::testing::TestWithParam<double> {};

TEST_P(CanvasEraseTest, BrushClearsItsMiddleAndNothingBeyondItsEdge) {
    const double scale = GetParam();
    CanvasRig rig(scale);
    auto* canvas = coveredCanvas(rig);
    EXPECT_EQ(canvas->pixelWidth(), static_cast<int>(120 * scale));
    EXPECT_EQ(canvas->pixelHeight(), static_cast<int>(80 * scale));
    ASSERT_TRUE(near(canvas->pixelAt(0, 0), kCover));
    // The brush centred 10 units right of the canvas's centre: canvas point (70, 40).
    ASSERT_TRUE(canvas->stampImage(kBrush, BaseDir::Resource, 10, 0, BlendMode::Erase));
    auto at = [&](double ux, double uy) {
        return canvas->pixelAt(static_cast<int>(ux * scale), static_cast<int>(uy * scale));
    };
    for (auto [ux, uy] :
         {std::pair{70.0, 40.0}, {70 + 20.0, 40.0}, {70.0, 40 - 20.0}, {70 - 14.0, 40 + 14.0}})
        EXPECT_EQ(at(ux, uy)[3], 0) << ux << "," << uy;
    for (auto [ux, uy] : {std::pair{70 + 33.0, 40.0}, {70 - 33.0, 40.0}, {70 + 24.0, 40 + 24.0}, {0.0, 0.0}})
        EXPECT_TRUE(near(at(ux, uy), kCover)) << ux << "," << uy;
    // On the soft edge every channel keeps the same share of itself.
    Rgba edge = at(70 + 28.0, 40);
    ASSERT_GT(edge[3], 0);
    ASSERT_LT(edge[3], 255);
    double kept = edge[3] / 255.0;
    EXPECT_NEAR(edge[0], 200 * kept, 1.5);
    EXPECT_NEAR(edge[2], 50 * kept, 1.5);
}

INSTANTIATE_TEST_SUITE_P(ContentScales, CanvasEraseTest, ::testing::Values(1.0, 2.0));

TEST(CanvasObjectTest, BrushFileErasesAsTheSameBrushImageDoesPixelForPixel) {
    // The file's stamp takes a short cut (rows in parts, the middle cleared outright); an image
    // of the same brush is erased pixel by pixel. Both on a picture, one stamp half off it.
    CanvasRig rig(1);
    rig.writePicture("picture.png", 100, 60, gradient);
    auto covered = [&] {
        auto* canvas = rig.tree().newCanvas(nullptr, 100, 60);
        auto* picture = rig.image("picture.png");
        EXPECT_TRUE(picture && canvas->stamp(*picture));
        if (picture) picture->removeSelf();
        return canvas;
    };
    auto* byFile = covered();
    auto* byImage = covered();
    auto* brush = rig.tree().newImage(nullptr, {.file = kBrush});
    ASSERT_TRUE(brush);
    for (auto [bx, by] : {std::pair{10.0, 5.0}, {-45.0, -25.0}, {37.0, 20.0}}) {
        ASSERT_TRUE(byFile->stampImage(kBrush, BaseDir::Resource, bx, by, BlendMode::Erase));
        brush->x = bx, brush->y = by;
        ASSERT_TRUE(byImage->stamp(*brush, BlendMode::Erase));
    }
    int differ = 0, erased = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 100; ++x) {
            if (byFile->pixelAt(x, y) != byImage->pixelAt(x, y)) ++differ;
            if (byFile->pixelAt(x, y)[3] < 255) ++erased;
        }
    EXPECT_EQ(differ, 0);
    EXPECT_GT(erased, 3000);
}

TEST(CanvasObjectTest, StampsAccumulateAndTheBrushIsDecodedOnce) {
    CanvasRig rig(2);
    auto* canvas = coveredCanvas(rig);
    size_t before = rig.tree().stamps().decodeCount();
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(canvas->stampImage(kBrush, BaseDir::Resource, -40 + i * 4, 0, BlendMode::Erase));
    EXPECT_EQ(rig.tree().stamps().decodeCount(), before + 1);
    // The whole stroke is gone, the first stamp as well as the last.
    for (int ux : {20, 60, 96}) EXPECT_EQ(canvas->pixelAt(ux * 2, 80)[3], 0) << ux;
    EXPECT_TRUE(near(canvas->pixelAt(2, 2), kCover));
    canvas->clear();
    EXPECT_EQ(canvas->pixelAt(2, 2)[3], 0);
}

TEST(CanvasObjectTest, NormalStampsCompositeSourceOver) {
    CanvasRig rig(1);
    auto* canvas = rig.tree().newCanvas(nullptr, 40, 20);
    rig.writePicture("blue.png", 20, 20, [](int, int) { return Rgba{0, 0, 255, 255}; });
    rig.writePicture("red.png", 40, 20, [](int, int) { return Rgba{255, 0, 0, 128}; });
    auto* blue = rig.image("blue.png");
    blue->x = -10;  // the left half of the canvas
    ASSERT_TRUE(canvas->stamp(*blue));
    auto* red = rig.image("red.png");
    ASSERT_TRUE(canvas->stamp(*red));
    EXPECT_TRUE(near(canvas->pixelAt(5, 10), {128, 0, 127, 255}));  // over opaque blue
    EXPECT_TRUE(near(canvas->pixelAt(35, 10), {255, 0, 0, 128}));   // over nothing
    // The object's alpha and tint count, and a second stamp lands on the first.
    red->alpha = 0.5;
    red->fill = {0, 1, 1, 1};
    ASSERT_TRUE(canvas->stamp(*red));
    EXPECT_TRUE(near(canvas->pixelAt(35, 10), {153, 0, 0, 160}));
}

TEST(CanvasObjectTest, TurnedScaledAndGroupedStampsLandWhereDrawn) {
    CanvasRig rig(1);
    auto* canvas = rig.tree().newCanvas(nullptr, 60, 60);
    // Left half red, right half green.
    rig.writePicture("halves.png", 20, 10, [](int x, int) {
        return x < 10 ? Rgba{255, 0, 0, 255} : Rgba{0, 255, 0, 255};
    });
    auto* img = rig.image("halves.png");
    img->rotation = 90;  // clockwise: the left half goes up
    ASSERT_TRUE(canvas->stamp(*img));
    EXPECT_TRUE(near(canvas->pixelAt(30, 24), {255, 0, 0, 255}));
    EXPECT_TRUE(near(canvas->pixelAt(30, 36), {0, 255, 0, 255}));
    EXPECT_EQ(canvas->pixelAt(40, 30)[3], 0);  // the image was 10 wide when turned

    auto* group = rig.tree().newGroup();
    group->x = -20;
    group->y = -20;
    group->alpha = 0.5;
    auto* inGroup = rig.image("halves.png", group);
    inGroup->xScale = 0.5;  // 10 x 10 round the group's origin: canvas pixels 5..15
    canvas->clear();
    ASSERT_TRUE(canvas->stamp(*group));
    EXPECT_TRUE(near(canvas->pixelAt(7, 10), {255, 0, 0, 128}));
    EXPECT_TRUE(near(canvas->pixelAt(13, 10), {0, 255, 0, 128}));
    EXPECT_EQ(canvas->pixelAt(17, 10)[3], 0);
}

TEST(CanvasObjectTest, ImagesStampWithTheirEffectAndTint) {
    CanvasRig rig(2);
    auto* canvas = rig.tree().newCanvas(nullptr, 20, 10);
    rig.writePicture("picture.png", 40, 20, gradient);  // at scale 2 the file is the pixels
    auto* img = rig.image("picture.png");
    img->width = 20;
    img->height = 10;
    img->fillEffect = engine::FillEffect{.kind = engine::FillEffect::Kind::Invert};
    ASSERT_TRUE(canvas->stamp(*img));
    Rgba src = gradient(20, 10);
    EXPECT_EQ(canvas->pixelAt(20, 10),
              (Rgba{uint8_t(255 - src[0]), uint8_t(255 - src[1]), uint8_t(255 - src[2]), 255}));
    nlohmann::json dump;
    img->describe(dump);
    EXPECT_EQ(dump["effect"], "invert");

    // A change of effect or tint is noticed at the next stamp.
    img->fillEffect->kind = engine::FillEffect::Kind::Grayscale;
    ASSERT_TRUE(canvas->stamp(*img));
    Rgba grey = canvas->pixelAt(20, 10);
    EXPECT_EQ(grey[0], grey[1]);
    EXPECT_EQ(grey[1], grey[2]);
    img->fillEffect.reset();
    img->fill = {0.5f, 1, 0.25f, 1};
    ASSERT_TRUE(canvas->stamp(*img));
    EXPECT_TRUE(near(canvas->pixelAt(20, 10), {uint8_t(src[0] / 2), src[1], uint8_t(src[2] / 4), 255}));
}

TEST(CanvasObjectTest, RefusesWhatItCannotRenderAndChangesNothing) {
    CanvasRig rig(1);
    auto* canvas = coveredCanvas(rig);
    auto* rect = rig.tree().newRect(nullptr, {.width = 200, .height = 200, .fill = {0, 0, 0, 1}});
    EXPECT_FALSE(canvas->stamp(*rect));
    auto* group = rig.tree().newGroup();
    rig.writePicture("dot.png", 4, 4, [](int, int) { return Rgba{0, 0, 0, 255}; });
    rig.image("dot.png", group);
    rig.tree().newRect(group, {.width = 10, .height = 10});
    EXPECT_FALSE(canvas->stamp(*group));
    EXPECT_FALSE(canvas->stampImage(kBrush, BaseDir::Resource, 0, 0, BlendMode::Add));
    EXPECT_FALSE(canvas->stampImage("Resource/missing.png", BaseDir::Resource, 0, 0, BlendMode::Erase));
    EXPECT_FALSE(canvas->stampImage("Resource/missing.png", BaseDir::Resource, 0, 0, BlendMode::Erase));
    EXPECT_EQ(rig.warnings(),
              (std::vector<std::string>{"a canvas cannot stamp a rect", "a canvas cannot stamp a rect",
                                        "a canvas stamps with the normal and erase blends only: " + kBrush,
                                        "stamp image not found: Resource/missing.png"}));
    EXPECT_TRUE(near(canvas->pixelAt(60, 40), kCover));
}

TEST(CanvasObjectTest, DrawingUploadsOnlyWhatChangedOncePerFrame) {
    CanvasRig rig(1, 200, 120);
    ASSERT_TRUE(rig.backend().ok());
    auto* canvas = coveredCanvas(rig);
    canvas->x = 100;
    canvas->y = 60;
    rig.drawFrame();
    ASSERT_EQ(rig.backend().uploads.size(), 1u);  // the first draw sends everything
    EXPECT_EQ(rig.backend().uploads[0].width, 120);
    EXPECT_FALSE(canvas->dirtyRect());

    rig.drawFrame();
    EXPECT_EQ(rig.backend().uploads.size(), 1u);  // nothing changed, nothing sent

    // Two stamps between frames go up as one rectangle round both, clipped to the canvas.
    canvas->stampImage(kBrush, BaseDir::Resource, -50, 0, BlendMode::Erase);
    canvas->stampImage(kBrush, BaseDir::Resource, -20, 10, BlendMode::Erase);
    auto dirty = canvas->dirtyRect();
    ASSERT_TRUE(dirty);
    // Brushes 64 pixels wide round canvas pixels (10, 40) and (40, 50).
    EXPECT_EQ(dirty->x, 0);
    EXPECT_EQ(dirty->y, 40 - 32);
    EXPECT_EQ(dirty->x + dirty->width, 40 + 32);
    EXPECT_EQ(dirty->y + dirty->height, 80);
    auto frame = rig.drawFrame();
    ASSERT_EQ(rig.backend().uploads.size(), 2u);
    EXPECT_EQ(rig.backend().uploads[1].x, dirty->x);
    EXPECT_EQ(rig.backend().uploads[1].width, dirty->width);
    EXPECT_EQ(rig.backend().uploads[1].height, dirty->height);
    // On screen: the stamp shows the black behind, the rest is the cover.
    ASSERT_FALSE(frame.empty());
    EXPECT_TRUE(near(rig.outputAt(frame, 40 + 10, 60), {0, 0, 0, 255}, 2));
    EXPECT_TRUE(near(rig.outputAt(frame, 150, 60), kCover, 2));

    // The canvas's own alpha applies when it is drawn.
    canvas->alpha = 0.5;
    frame = rig.drawFrame();
    EXPECT_EQ(rig.backend().uploads.size(), 2u);
    EXPECT_TRUE(near(rig.outputAt(frame, 150, 60), {100, 50, 25, 255}, 3));
}

TEST(CanvasObjectTest, AnImageWithAnEffectDrawsItsFilteredPixelsMadeOnce) {
    CanvasRig rig(1, 200, 120);
    ASSERT_TRUE(rig.backend().ok());
    rig.writePicture("picture.png", 40, 20, gradient);
    auto* img = rig.image("picture.png");
    img->x = 100;
    img->y = 60;
    img->fillEffect = engine::FillEffect{.kind = engine::FillEffect::Kind::Invert};
    auto frame = rig.drawFrame();
    ASSERT_FALSE(frame.empty());
    Rgba src = gradient(25, 12);  // output (105, 62) is the picture's pixel (25, 12)
    EXPECT_TRUE(near(rig.outputAt(frame, 105, 62),
                     {uint8_t(255 - src[0]), uint8_t(255 - src[1]), uint8_t(255 - src[2]), 255}));
    size_t textures = rig.backend().liveTextureCount();
    int made = rig.backend().texturesMade;
    rig.drawFrame();
    rig.drawFrame();
    EXPECT_EQ(rig.backend().texturesMade, made);  // nothing made again per frame
    // A change of fill is noticed: the pixels are made again, once.
    img->fill = {0, 1, 1, 1};
    frame = rig.drawFrame();
    rig.drawFrame();
    EXPECT_TRUE(near(rig.outputAt(frame, 105, 62), {0, uint8_t(255 - src[1]), uint8_t(255 - src[2]), 255}));
    EXPECT_EQ(rig.backend().texturesMade, made + 1);
    EXPECT_EQ(rig.backend().liveTextureCount(), textures);
}

}  // namespace

namespace {

// A picture big enough that its buffers are recycled (above BitmapPool::kMinBytes).
constexpr int kBigWidth = 320, kBigHeight = 240;

Rgba speckled(int x, int y) {
    return {static_cast<uint8_t>(x * 7 + y), static_cast<uint8_t>(y * 5 + (x >> 2)),
            static_cast<uint8_t>((x ^ y) * 3), 255};
}

}  // namespace

// A restart builds the same cover again: a new canvas, the picture filtered and stamped, both
// gone at the next fixed point. The picture is decoded once, the buffers come round, nothing
// grows, and every build gives the bytes the filter gives the decoded file.
TEST(CanvasObjectTest, RebuildingACoverDecodesOnceKeepsMemoryFlatAndGivesTheSameBytes) {
    using Kind = engine::FillEffect::Kind;
    CanvasRig rig(1, 200, 120);
    rig.writePicture("big.png", kBigWidth, kBigHeight, speckled);
    auto& tree = rig.tree();
    const std::optional<engine::FillEffect> kEffects[] = {
        engine::FillEffect{.kind = Kind::Grayscale}, engine::FillEffect{.kind = Kind::Invert},
        engine::FillEffect{.kind = Kind::Swirl, .intensity = 0.4}, std::nullopt};
    auto file = tree.resolveImage(rig.tree().storage()->pathFor("big.png", BaseDir::Temporary));
    std::optional<engine::Bitmap> decoded = rig.backend().decodeImage(file);
    ASSERT_TRUE(decoded);
    const engine::Color kTint{0.3f, 0.6f, 0.9f, 1};
    struct Counts {
        size_t objects, decodes, pictures, buffers, bufferBytes, textures;
        bool operator==(const Counts&) const = default;
    };
    auto counts = [&] {
        return Counts{
            tree.liveCount(),         tree.decodedImages().decodeCount(), tree.decodedImages().size(),
            tree.bitmapPool().size(), tree.bitmapPool().bytes(),          rig.backend().liveTextureCount()};
    };
    std::optional<Counts> settled;
    for (int round = 0; round < 6; ++round)
        for (const auto& effect : kEffects) {
            SCOPED_TRACE(std::to_string(round) + " " +
                         std::string(effect ? engine::fillEffectName(effect->kind) : "tint"));
            auto* canvas = tree.newCanvas(nullptr, kBigWidth, kBigHeight);
            auto* layer = rig.image("big.png");
            ASSERT_TRUE(layer);
            layer->fillEffect = effect;
            if (!effect) layer->fill = kTint;
            ASSERT_TRUE(canvas->stamp(*layer));
            engine::Bitmap want = effect ? engine::applyFillEffect(*decoded, *effect) : decoded->copy();
            if (!effect) engine::multiplyTint(want, kTint);
            int differ = 0;
            for (int y = 0; y < kBigHeight; ++y)
                for (int x = 0; x < kBigWidth; ++x) {
                    const uint8_t* p = want.row(y) + x * 4;
                    if (canvas->pixelAt(x, y) != Rgba{p[0], p[1], p[2], p[3]}) ++differ;
                }
            EXPECT_EQ(differ, 0);
            layer->removeSelf();
            canvas->removeSelf();
            tree.collectGarbage();
            // After the first round every buffer a build needs is in the pool.
            if (round == 1 && !settled) settled = counts();
            if (round > 1) {
                EXPECT_EQ(counts(), *settled);
            }
        }
    EXPECT_EQ(tree.decodedImages().decodeCount(), 1u);
    EXPECT_GE(tree.bitmapPool().size(), 2u);  // a canvas's and the filtered pixels'
    EXPECT_LE(tree.bitmapPool().size(), engine::BitmapPool::kMaxBuffers);
}

TEST(CanvasObjectTest, DecodedPicturesAndFreedBuffersStayWithinTheirBounds) {
    CanvasRig rig(1);
    const size_t picture = size_t{kBigWidth} * kBigHeight * 4;
    engine::DecodedImages cache(&rig.backend(), picture * 2);
    std::vector<std::filesystem::path> files;
    for (int i = 0; i < 3; ++i) {
        std::string name = "p" + std::to_string(i) + ".png";
        rig.writePicture(name, kBigWidth, kBigHeight, speckled);
        files.push_back(rig.tree().storage()->pathFor(name, BaseDir::Temporary));
    }
    for (const auto& f : files) ASSERT_TRUE(cache.get(f));
    EXPECT_EQ(cache.size(), 2u);  // the first went for the third
    EXPECT_LE(cache.bytes(), picture * 2);
    ASSERT_TRUE(cache.get(files[2]));
    EXPECT_EQ(cache.decodeCount(), 3u);
    ASSERT_TRUE(cache.get(files[0]));
    EXPECT_EQ(cache.decodeCount(), 4u);
    EXPECT_EQ(cache.size(), 2u);
    // A picture alone over the budget is still kept, by itself.
    engine::DecodedImages small(&rig.backend(), 16);
    ASSERT_TRUE(small.get(files[0]));
    ASSERT_TRUE(small.get(files[0]));
    EXPECT_EQ(small.decodeCount(), 1u);
    EXPECT_FALSE(small.get(rig.tree().storage()->pathFor("missing.png", BaseDir::Temporary)));

    engine::BitmapPool pool;
    for (int i = 0; i < 10; ++i) pool.give(engine::Bitmap(kBigWidth, kBigHeight + i));
    pool.give(engine::Bitmap(4, 4));  // too small to keep
    EXPECT_EQ(pool.size(), engine::BitmapPool::kMaxBuffers);
    // The smallest that fits, cleared.
    engine::Bitmap b = pool.take(kBigWidth, kBigHeight + 6, engine::PixelLayout::Rgba);
    EXPECT_EQ(b.height(), kBigHeight + 6);
    EXPECT_EQ(pool.size(), engine::BitmapPool::kMaxBuffers - 1);
    EXPECT_TRUE(
        std::all_of(b.pixels(), b.pixels() + b.pitch() * b.height(), [](uint8_t v) { return v == 0; }));
}
