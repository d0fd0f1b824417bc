// Drawing through the headless software renderer, checked on the pixels of a screenshot:
// placement, letterboxing, alpha; and what images and texts measure.
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>

#include <gtest/gtest.h>

#include "engine/display/image_object.hpp"
#include "engine/display/rect_object.hpp"
#include "engine/display/text_object.hpp"
#include "engine/platform/headless/headless_platform.hpp"
#include "support/engine_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using engine::Color;

// Fills are fractions from 0 to 1, while a screenshot is read back as bytes from 0 to 255, so each
// of these has a counterpart among the pixel constants below.
const Color kRedFill{1, 0, 0, 1};
const Color kGreenFill{0, 1, 0, 1};
const Color kBlueFill{0, 0, 1, 1};

// Channels are ints rather than bytes so that differences between two pixels can go negative and
// -1 can be stored.
struct Pixel {
    int r = 0, g = 0, b = 0, a = 0;
};

// A screenshot read back from its PNG.
class Picture {
  public:
    // The surface is converted to four bytes per pixel in the memory order red, green, blue,
    // alpha, which lets at() index bytes whatever format the PNG was loaded in. If loading or
    // converting fails, the surface stays null and ok() is false.
    explicit Picture(const fs::path& file) {
        SDL_Surface* loaded = IMG_Load(file.string().c_str());
        if (!loaded) return;
        m_surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
    }
    ~Picture() {
        if (m_surface) SDL_FreeSurface(m_surface);
    }
    // The destructor frees the surface, so a copy would free it a second time.
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    // Must be true before width(), height() or at() is called, since they use the surface without
    // a check of their own.
    bool ok() const { return m_surface != nullptr; }
    int width() const { return m_surface->w; }
    int height() const { return m_surface->h; }
    Pixel at(int x, int y) const {
        // Coordinates outside the picture give -1 in all channels instead of reading beyond the
        // pixel buffer.
        if (x < 0 || y < 0 || x >= m_surface->w || y >= m_surface->h) return {-1, -1, -1, -1};
        // Rows are stepped by the pitch, which counts bytes and may be larger than four times the
        // width.
        auto* p = static_cast<const Uint8*>(m_surface->pixels) + y * m_surface->pitch + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }

  private:
    SDL_Surface* m_surface = nullptr;
};

::testing::AssertionResult looksLike(const Picture& pic, int x, int y, Pixel want, int tolerance = 3) {
    Pixel got = pic.at(x, y);
    // Alpha is not compared. The tolerance per channel absorbs rounding in blending: a quarter of
    // 255 is 63.75 and may come back as 63 or 64.
    if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
        std::abs(got.b - want.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "pixel (" << x << ", " << y << ") is " << got.r << "," << got.g << "," << got.b << ", expected "
           << want.r << "," << want.g << "," << want.b;
}

const Pixel kRedPixel{255, 0, 0, 255}, kGreenPixel{0, 255, 0, 255}, kBluePixel{0, 0, 255, 255},
    kBlackPixel{0, 0, 0, 255};

// A headless engine whose output has a size of the test's choosing.
class Rig {
  public:
    Rig(int outputWidth, int outputHeight, fs::path resources = SCRATCH_RESOURCE_DIR) {
        // The hook is set before storage, platform and engine are created, so warnings logged
        // during their construction are collected too. It captures this, which ties it to the
        // address of the object.
        m_log.setHook([this](engine::LogLevel level, std::string_view, std::string_view message) {
            if (level <= engine::LogLevel::Warning) warnings.emplace_back(message);
        });
        m_storage = std::make_unique<engine::Storage>(
            engine::StorageDirs::forDataDir(std::move(resources), m_data.path()), m_log);
        m_platform = engine::HeadlessPlatform::create(outputWidth, outputHeight, m_log);
        // Built last because it takes the clock, platform, storage and log made before it. The
        // content size is fixed at 480 by 320, so the output size alone decides scale and bars:
        // 960 by 640 gives two pixels per unit.
        m_engine = std::make_unique<engine::Engine>(
            m_clock, *m_platform, *m_storage, m_log,
            engine::EngineConfig{.contentWidth = 480, .contentHeight = 320, .drawEveryFrame = false});
    }
    ~Rig() {
        // The engine goes before the platform it was built on. Storage, log, clock and folder
        // follow after this body, in reverse order of declaration.
        m_engine.reset();
        m_platform.reset();
    }
    engine::Engine& eng() { return *m_engine; }
    engine::DisplayTree& display() { return m_engine->display(); }
    // Draws a frame and reads it back.
    std::unique_ptr<Picture> shoot() {
        // A frame must be drawn before it is saved. A failed save returns null, while a file that
        // can't be read back gives a Picture whose ok() is false, so callers test both.
        m_engine->draw();
        fs::path file = m_data.path() / ("shot" + std::to_string(m_shots++) + ".png");
        if (!m_engine->platform().renderer().savePng(file)) return nullptr;
        return std::make_unique<Picture>(file);
    }

    // Declared before the log, and so destroyed after it: the hook held by the log appends to this
    // list.
    std::vector<std::string> warnings;

  private:
    testing_support::TempDir m_data;
    engine::ManualClock m_clock;
    engine::Log m_log;
    std::unique_ptr<engine::Storage> m_storage;
    std::unique_ptr<engine::HeadlessPlatform> m_platform;
    std::unique_ptr<engine::Engine> m_engine;
    // Numbers the files, so a second shot in one test doesn't overwrite the first.
    int m_shots = 0;
};

// A rectangle placed by its top-left corner.
engine::RectObject* rectAt(engine::DisplayTree& tree, double x, double y, double w, double h, Color fill,
                           engine::Group* parent = nullptr) {
    auto* r = tree.newRect(parent, {.x = x, .y = y, .width = w, .height = h, .fill = fill});
    // By default x and y name the centre of a rectangle. With both anchors at zero they name its
    // top-left corner.
    r->anchorX = r->anchorY = 0;
    return r;
}

TEST(DisplayRenderTest, RectangleLandsWhereItIsPlaced) {
    Rig rig(960, 640);  // two pixels per content unit
    // Centred on (100, 80): covers x 80..120, y 70..90 in content units.
    rig.display().newRect(nullptr, {.x = 100, .y = 80, .width = 40, .height = 20, .fill = kRedFill});
    auto pic = rig.shoot();
    ASSERT_TRUE(pic && pic->ok());
    EXPECT_EQ(pic->width(), 960);
    EXPECT_EQ(pic->height(), 640);
    // In output pixels the rectangle covers x 160 to 240 and y 140 to 180. Two probes lie just
    // inside opposite corners, and the four black ones lie about three pixels beyond each side,
    // clear of any softened edge.
    EXPECT_TRUE(looksLike(*pic, 161, 141, kRedPixel));
    EXPECT_TRUE(looksLike(*pic, 238, 178, kRedPixel));
    EXPECT_TRUE(looksLike(*pic, 157, 160, kBlackPixel));
    EXPECT_TRUE(looksLike(*pic, 243, 160, kBlackPixel));
    EXPECT_TRUE(looksLike(*pic, 200, 137, kBlackPixel));
    EXPECT_TRUE(looksLike(*pic, 200, 183, kBlackPixel));

    // Nested groups move, scale and turn what they hold.
    auto* outer = rig.display().newGroup();
    outer->x = 300;
    outer->y = 200;
    auto* inner = rig.display().newGroup(outer);
    // The inner group doubles a point and then turns it, (x, y) becoming (-y, x). The far corner
    // (20, 5) goes to (40, 10), then to (-10, 40), and the outer group moves it to (290, 240).
    inner->xScale = inner->yScale = 2;
    inner->rotation = 90;
    rectAt(rig.display(), 0, 0, 20, 5, kGreenFill, inner);  // ends up 10 wide, 40 tall, left of (300, 200)
    pic = rig.shoot();
    ASSERT_TRUE(pic && pic->ok());
    // The green area is x 290 to 300 and y 200 to 240. The point (295, 235) would be missed
    // without the doubling, as the bar would then end at y 220; the other two probes lie right of
    // it and below it.
    EXPECT_TRUE(looksLike(*pic, 2 * 295, 2 * 235, kGreenPixel));
    EXPECT_TRUE(looksLike(*pic, 2 * 305, 2 * 220, kBlackPixel));
    EXPECT_TRUE(looksLike(*pic, 2 * 295, 2 * 245, kBlackPixel));
}

// The offsets are the widths of the left and top bars in output pixels, and scale is output pixels
// per content unit.
struct LetterboxCase {
    int outW, outH;
    bool viaResize;  // start square, then resize to the output size
    int offX, offY;
    double scale;
};

TEST(DisplayRenderTest, ContentIsLetterboxedIntoOutputsOfAnotherShape) {
    // The scale is the smaller of width / 480 and height / 320, and the spare space is split
    // evenly. For 1200 by 640 that is min(2.5, 2) = 2; the content takes 960 pixels, and half of
    // the remaining 240 gives a left bar of 120.
    const LetterboxCase cases[] = {
        {480, 320, false, 0, 0, 1},    {600, 320, false, 60, 0, 1}, {480, 400, false, 0, 40, 1},
        {1200, 640, false, 120, 0, 2}, {960, 800, false, 0, 80, 2}, {600, 320, true, 60, 0, 1},
        {960, 800, true, 0, 80, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.outW << "x" << c.outH << (c.viaResize ? " after a resize" : ""));
        // The square start has scale 1 and bars of 80 above and below, which match none of the
        // resized cases, so an offset left over from before the resize would be noticed.
        Rig rig(c.viaResize ? 480 : c.outW, c.viaResize ? 480 : c.outH);
        if (c.viaResize) {
            rig.eng().inject(engine::ResizeEvent{c.outW, c.outH});
            // A frame is run so that the resize has been handled before the scale and origins are
            // read.
            rig.eng().frame();
        }
        EXPECT_DOUBLE_EQ(rig.eng().pixelScale(), c.scale);
        // The actual content width spans the whole output, bars included: 1200 pixels at scale 2
        // are 600 units, not 480.
        EXPECT_DOUBLE_EQ(rig.eng().actualContentWidth(), c.outW / c.scale);
        // The screen's corner lies at or before the content's origin, hence the minus sign: a bar
        // of 120 pixels at scale 2 puts it at -60 units.
        EXPECT_DOUBLE_EQ(rig.eng().screenOriginX(), -c.offX / c.scale);
        EXPECT_DOUBLE_EQ(rig.eng().screenOriginY(), -c.offY / c.scale);
        // Red and green squares of 10 units mark opposite corners of the content, so a wrong
        // offset or scale moves at least one of them off its probes.
        auto* corner = rectAt(rig.display(), 0, 0, 10, 10, kRedFill);
        rectAt(rig.display(), 470, 310, 10, 10, kGreenFill);
        auto pic = rig.shoot();
        ASSERT_TRUE(pic && pic->ok());
        EXPECT_EQ(pic->width(), c.outW);
        EXPECT_EQ(pic->height(), c.outH);
        // The scales in the table are whole numbers, so the cast loses nothing.
        int s = static_cast<int>(c.scale);
        EXPECT_TRUE(looksLike(*pic, c.offX + 1, c.offY + 1, kRedPixel));
        EXPECT_TRUE(looksLike(*pic, c.offX + 10 * s - 2, c.offY + 10 * s - 2, kRedPixel));
        EXPECT_TRUE(looksLike(*pic, c.offX + 10 * s + 1, c.offY + 1, kBlackPixel));
        EXPECT_TRUE(looksLike(*pic, c.offX + 480 * s - 2, c.offY + 320 * s - 2, kGreenPixel));
        // Without a left bar there is no pixel to the left of the content to look at; the same
        // holds for the top bar below.
        if (c.offX > 0) {
            EXPECT_TRUE(looksLike(*pic, c.offX - 1, c.offY + 1, kBlackPixel));
        }
        if (c.offY > 0) {
            EXPECT_TRUE(looksLike(*pic, c.offX + 1, c.offY - 1, kBlackPixel));
        }

        // A touch in output pixels finds the same corner.
        int hits = 0;
        corner->addTouchListener([&](const engine::TouchEvent& e) {
            // The listener expects (5, 5) after the stage has moved as well. With a left bar of 60
            // at scale 1, output pixel 5 is content x -55, and a stage at -60 turns that back into
            // 5.
            EXPECT_NEAR(e.x, 5, 1e-9);
            EXPECT_NEAR(e.y, 5, 1e-9);
            // The touch that is ended further down may reach this listener too, so counting is
            // limited to beginnings.
            if (e.phase == engine::TouchPhase::Began) ++hits;
            return true;
        });
        rig.eng().inject(
            engine::TouchInput{engine::TouchPhase::Began, c.offX + 5.0 * s, c.offY + 5.0 * s, 1, false});
        rig.eng().frame();
        EXPECT_EQ(hits, 1);

        // With the stage moved to the screen's corner, its origin is the output's first pixel.
        auto& stage = rig.display().stage();
        // The move cancels the bars: -60 units at scale 2 shift the drawing left by 120 pixels,
        // the width of the left bar.
        stage.x = rig.eng().screenOriginX();
        stage.y = rig.eng().screenOriginY();
        pic = rig.shoot();
        ASSERT_TRUE(pic && pic->ok());
        EXPECT_TRUE(looksLike(*pic, 1, 1, kRedPixel));
        EXPECT_TRUE(looksLike(*pic, 10 * s + 1, 1, kBlackPixel));
        // The first touch is ended and another begun under a different number, so the second hit
        // is a fresh search on the moved stage. No bar offset is added now, because the square
        // sits at the output's first pixel.
        rig.eng().inject(engine::TouchInput{engine::TouchPhase::Ended, 5.0 * s, 5.0 * s, 1, false});
        rig.eng().inject(engine::TouchInput{engine::TouchPhase::Began, 5.0 * s, 5.0 * s, 2, false});
        rig.eng().frame();
        EXPECT_EQ(hits, 2);
    }
}

TEST(DisplayRenderTest, AlphaMultipliesDownTheTree) {
    struct AlphaCase {
        double object, group;
        bool groupVisible;
        int red;
    };
    // Red is 255 times both alphas over black: 0.5 by 0.5 gives 63.75, listed as 64. A hidden
    // group gives 0 even with both alphas at 1.
    const AlphaCase cases[] = {
        {1, 1, true, 255}, {0.5, 1, true, 128}, {0.5, 0.5, true, 64}, {1, 0.25, true, 64},
        {0, 1, true, 0},   {1, 0, true, 0},     {1, 1, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "object " << c.object << ", group " << c.group
                                          << (c.groupVisible ? "" : ", group hidden"));
        Rig rig(480, 320);
        auto* group = rig.display().newGroup();
        group->alpha = c.group;
        group->isVisible = c.groupVisible;
        auto* r = rectAt(rig.display(), 100, 100, 50, 50, kRedFill, group);
        r->alpha = c.object;
        auto pic = rig.shoot();
        ASSERT_TRUE(pic && pic->ok());
        // The rectangle covers 100 to 150 at one pixel per unit, so this is its middle, far from
        // the edges.
        EXPECT_TRUE(looksLike(*pic, 125, 125, {c.red, 0, 0, 255}));
    }
}

// Writes a PNG of one colour.
void writePng(const fs::path& file, int w, int h, Color c) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    // A fatal assertion returns from the function it is in, which must be void. It ends this
    // helper but not the constructor that calls it.
    ASSERT_NE(s, nullptr);
    // A null rectangle fills the whole surface. The file is always fully opaque, whatever alpha
    // the colour has.
    SDL_FillRect(s, nullptr,
                 SDL_MapRGBA(s->format, static_cast<Uint8>(c.r * 255), static_cast<Uint8>(c.g * 255),
                             static_cast<Uint8>(c.b * 255), 255));
    ASSERT_EQ(IMG_SavePNG(s, file.string().c_str()), 0);
    SDL_FreeSurface(s);
}

// Where a base file and a sharp one both exist, the base is blue and the sharp one green, so a
// drawn pixel tells which was loaded.
class ImageTest : public ::testing::Test {
  protected:
    ImageTest() {
        // The folder must exist before the first file is written, since writePng here does not
        // create it.
        fs::create_directories(m_res.path() / "images");
        writePng(m_res.path() / "images/star.png", 8, 6, kBlueFill);
        writePng(m_res.path() / "images/star@2x.png", 16, 12, kGreenFill);
        writePng(m_res.path() / "images/plain.png", 5, 3, kRedFill);
        // This one has no base file beside it, so its size in units has to come from halving 10 by
        // 4 to 5 by 2.
        writePng(m_res.path() / "images/only@2x.png", 10, 4, kGreenFill);
        // Sharp versions rounded up by a pixel happen; the base file still gives the size.
        writePng(m_res.path() / "images/odd.png", 7, 5, kBlueFill);
        // Halving 15 by 9 would give 7.5 by 4.5, while the base file says 7 by 5; the mismatch
        // shows which of them sets the size.
        writePng(m_res.path() / "images/odd@2x.png", 15, 9, kGreenFill);
    }
    const fs::path& resources() const { return m_res.path(); }
    void drawStar(bool viaResize);

  private:
    testing_support::TempDir m_res;
};

TEST_F(ImageTest, SharpVersionIsChosenFromAContentScaleOf1Point3) {
    struct ResolveCase {
        const char* file;
        double scale;
        const char* expected;  // file name chosen; empty when none
    };
    // The rows at 1.29 and 1.3 pin both sides of the threshold. A sharp file is found under its
    // base name even when no base file exists, as for only.png at 2.0.
    const ResolveCase cases[] = {
        {"star.png", 1.0, "star.png"},
        {"star.png", 1.29, "star.png"},
        {"star.png", 1.3, "star@2x.png"},
        {"star.png", 3.0, "star@2x.png"},
        {"plain.png", 2.0, "plain.png"},
        {"only.png", 2.0, "only@2x.png"},
        {"only.png", 1.0, ""},
        {"missing.png", 2.0, ""},
    };
    testing_support::EngineFixture fx({.contentWidth = 480, .contentHeight = 320, .drawEveryFrame = false},
                                      resources());
    auto& tree = fx.engine().display();
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.file << " at " << c.scale);
        // One tree goes through all the scales, so an answer remembered from an earlier scale
        // would fail a later row.
        tree.setContentScale(c.scale);
        fs::path got = tree.resolveImage(resources() / "images" / c.file);
        EXPECT_EQ(got.filename().string(), c.expected);
    }
}

TEST_F(ImageTest, NaturalSizeIsTheBaseFilesSizeInContentUnits) {
    struct SizeCase {
        int outW, outH;
        const char* file;
        const char* loaded;
        double width, height;
    };
    const SizeCase cases[] = {
        {480, 320, "images/star.png", "star.png", 8, 6},   {960, 640, "images/star.png", "star@2x.png", 8, 6},
        {960, 640, "images/plain.png", "plain.png", 5, 3}, {960, 640, "images/only.png", "only@2x.png", 5, 2},
        {960, 640, "images/odd.png", "odd@2x.png", 7, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.file << " on " << c.outW << "x" << c.outH);
        Rig rig(c.outW, c.outH, resources());
        // No width or height is given, so the image takes its natural size, which the last two
        // expectations confirm.
        auto* img = rig.display().newImage(nullptr, {.file = c.file, .x = 100, .y = 100});
        ASSERT_NE(img, nullptr);
        // The image keeps both names: the file actually chosen, and below it the path as it was
        // asked for.
        EXPECT_EQ(img->resolvedFile.filename().string(), c.loaded);
        EXPECT_EQ(img->imagePath, c.file);
        EXPECT_DOUBLE_EQ(img->naturalWidth, c.width);
        EXPECT_DOUBLE_EQ(img->naturalHeight, c.height);
        EXPECT_DOUBLE_EQ(img->width, c.width);
        EXPECT_DOUBLE_EQ(img->height, c.height);
    }
}

TEST_F(ImageTest, ImageDrawsTheChosenFileAtItsSizeAndMissingOnesWarn) {
    for (bool viaResize : {false, true}) {
        SCOPED_TRACE(viaResize ? "after a resize" : "at the first size");
        drawStar(viaResize);
    }
}

void ImageTest::drawStar(bool viaResize) {
    // Both variants end at 960 by 640, two pixels per unit; one starts there and the other gets
    // there from one pixel per unit.
    Rig rig(viaResize ? 480 : 960, viaResize ? 320 : 640, resources());
    if (viaResize) {
        // A texture made at one pixel per unit still draws after the resize.
        auto* plain = rig.display().newImage(nullptr, {.file = "images/plain.png", .x = 200, .y = 200});
        ASSERT_NE(plain, nullptr);
        rig.eng().inject(engine::ResizeEvent{960, 640});
        rig.eng().frame();
        auto pic = rig.shoot();
        ASSERT_TRUE(pic && pic->ok());
        // The image is centred on (200, 200), which is output pixel (400, 400) at the new scale.
        EXPECT_TRUE(looksLike(*pic, 400, 400, kRedPixel));
    }
    // Created after any resize, when the scale is 2 on both paths, so the sharp green file is
    // expected either way.
    auto* star = rig.display().newImage(nullptr, {.file = "images/star.png", .width = 40, .height = 20});
    ASSERT_NE(star, nullptr);
    star->anchorX = star->anchorY = 0;
    star->x = 10;
    star->y = 10;
    // A file that can't be found yields null and a warning that names it, so callers have to check
    // the result.
    EXPECT_EQ(rig.display().newImage(nullptr, {.file = "images/nothing.png"}), nullptr);
    // Fatal, because back() on an empty vector is undefined.
    ASSERT_FALSE(rig.warnings.empty());
    EXPECT_NE(rig.warnings.back().find("nothing.png"), std::string::npos);

    auto pic = rig.shoot();
    ASSERT_TRUE(pic && pic->ok());
    // The star covers 10 to 50 by 10 to 30 units, or pixels 20 to 100 by 20 to 60. Two probes lie
    // two pixels inside opposite corners, two lie two pixels beyond the right and bottom edges.
    EXPECT_TRUE(looksLike(*pic, 22, 22, kGreenPixel));  // the sharp file, stretched to 40 x 20
    EXPECT_TRUE(looksLike(*pic, 2 * 50 - 2, 2 * 30 - 2, kGreenPixel));
    EXPECT_TRUE(looksLike(*pic, 2 * 50 + 2, 2 * 20, kBlackPixel));
    EXPECT_TRUE(looksLike(*pic, 2 * 30, 2 * 30 + 2, kBlackPixel));
}

TEST(TextTest, NaturalSizeIsMeasuredByTheRenderer) {
    Rig rig(960, 640);
    auto& tree = rig.display();
    auto& renderer = rig.eng().platform().renderer();
    auto* hi = tree.newText(nullptr, {.text = "Hi", .x = 240, .y = 160, .fontSize = 20});
    auto* longer = tree.newText(nullptr, {.text = "Hello there, world", .fontSize = 20});
    auto* wrapped = tree.newText(nullptr, {.text = "Hello there, world", .fontSize = 20, .width = 60});
    engine::TextStyle style{.size = 20};
    engine::Size measured = renderer.measureText("Hi", style);
    EXPECT_GT(measured.width, 0);
    EXPECT_GT(measured.height, 0);
    EXPECT_DOUBLE_EQ(hi->width, measured.width);
    EXPECT_DOUBLE_EQ(hi->height, measured.height);
    // Eighteen characters against two leave ample room for the factor of three, whatever the
    // widths of the glyphs.
    EXPECT_GT(longer->width, 3 * hi->width);
    EXPECT_DOUBLE_EQ(longer->height, hi->height);
    // A given width is kept as the width of the object, and the text wraps within it, so the
    // height must grow to at least two lines.
    EXPECT_DOUBLE_EQ(wrapped->width, 60);
    EXPECT_GE(wrapped->height, 2 * hi->height);

    // Changing the text must measure again, or the old, longer width would remain.
    longer->setText("Hi");
    EXPECT_DOUBLE_EQ(longer->width, hi->width);
    // The other two texts have to go before the picture is taken, or their glyphs would be counted
    // as lying outside the box of the first.
    longer->removeSelf();
    wrapped->removeSelf();

    // White glyphs show somewhere inside the text's box, nothing outside it.
    auto pic = rig.shoot();
    ASSERT_TRUE(pic && pic->ok());
    // The text is centred on (240, 160), so its box reaches half its size each way, doubled into
    // output pixels.
    int left = static_cast<int>(2 * (240 - hi->width / 2)),
        right = static_cast<int>(2 * (240 + hi->width / 2));
    int top = static_cast<int>(2 * (160 - hi->height / 2)),
        bottom = static_cast<int>(2 * (160 + hi->height / 2));
    int inside = 0, outside = 0;
    for (int y = 0; y < pic->height(); ++y)
        for (int x = 0; x < pic->width(); ++x) {
            Pixel p = pic->at(x, y);
            // Faint edge pixels are skipped; a pixel counts as part of a glyph from half
            // brightness on.
            if (p.r < 128) continue;
            // One pixel of slack on each side makes up for the fractions cut off when the box was
            // turned into ints.
            bool in = x >= left - 1 && x <= right + 1 && y >= top - 1 && y <= bottom + 1;
            ++(in ? inside : outside);
        }
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);
}

// Values that no layout should produce (NaN, infinity, sizes beyond any texture) draw as
// nothing or as the largest texture there can be, and never cost a frame.
TEST(DisplayRenderTest, HostileNumbersDrawNothingAndLeakNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN(),
                 inf = std::numeric_limits<double>::infinity();
    Rig rig(960, 640);
    auto& tree = rig.display();
    // The red covers the whole content, and the spoiled rectangles are blue on top of it, so any
    // part of one that is drawn shows as a pixel that isn't red.
    rectAt(tree, 0, 0, 480, 320, {1, 0, 0, 1});
    struct Case {
        const char* what;
        // The lambdas capture nothing, which lets them convert to plain function pointers; the odd
        // values are therefore passed in as arguments.
        void (*spoil)(engine::RectObject&, double nan, double inf);
    };
    const Case cases[] = {
        {"x NaN", [](engine::RectObject& r, double n, double) { r.x = n; }},
        {"alpha NaN", [](engine::RectObject& r, double n, double) { r.alpha = n; }},
        {"fill NaN", [](engine::RectObject& r, double n, double) { r.fill.a = static_cast<float>(n); }},
        {"xScale infinite", [](engine::RectObject& r, double, double i) { r.xScale = i; }},
        {"rotation NaN", [](engine::RectObject& r, double n, double) { r.rotation = n; }},
        {"width infinite", [](engine::RectObject& r, double, double i) { r.width = i; }},
        {"rounded, height NaN", [](engine::RectObject& r, double n, double) { r.height = n; }},
    };
    for (const Case& c : cases) {
        auto* r =
            tree.newRect(nullptr, {.x = 240,
                                   .y = 160,
                                   .width = 100,
                                   .height = 100,
                                   .cornerRadius = std::string(c.what).starts_with("rounded") ? 10.0 : 0.0,
                                   .fill = {0, 0, 1, 1}});
        // Spoiled after creation, so the bad value meets the drawing code rather than the
        // constructor. All the rectangles stay in the tree and share one picture.
        c.spoil(*r, nan, inf);
    }
    auto pic = rig.shoot();
    ASSERT_TRUE(pic && pic->ok());
    // Every seventh pixel in both directions is enough to meet a rectangle of 200 by 200 pixels
    // many times over.
    for (int y = 0; y < pic->height(); y += 7)
        for (int x = 0; x < pic->width(); x += 7) ASSERT_TRUE(looksLike(*pic, x, y, kRedPixel));

    // A wrap width beyond any texture still gives one, as wide as a texture may be.
    auto* text = tree.newText(nullptr, {.text = "Hi there", .fontSize = 20, .width = 1e9});
    // Despite the 1e9 units asked for, there must be a texture, and its width must stay within
    // 32768.
    const engine::Texture& tex = text->texture(2.0);
    EXPECT_NE(tex.id(), 0u);
    EXPECT_LE(tex.width(), 32768);
    // NaN compares false with everything, so a plain check for too small or too large lets it
    // through. Here it comes as font size, as width and as the argument of texture(), and a
    // texture must still result.
    auto* odd = tree.newText(nullptr, {.text = "Hi", .fontSize = nan, .width = nan});
    EXPECT_NE(odd->texture(nan).id(), 0u) << "the smallest font size";
}

}  // namespace
