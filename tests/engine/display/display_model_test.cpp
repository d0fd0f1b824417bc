// The open display model on real pixels: a kind of the test's own drawn without the engine
// knowing it, parts of images, clipping groups, uploads that hang over a texture's edge,
// unblended opaque pictures, refused blend modes, who owns which texture, and removing many
// siblings at once.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>

#include <gtest/gtest.h>

#include "engine/display/draw_context.hpp"
#include "engine/display/image_object.hpp"
#include "engine/display/rect_object.hpp"
#include "engine/display/text_object.hpp"
#include "support/engine_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using engine::Color;

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << c.r << "," << c.g << "," << c.b;
}

// Writes a PNG of w by h pixels, each given by colourAt; without an alpha channel when opaque.
void writePng(const fs::path& file, int w, int h, bool opaque,
              const std::function<SDL_Color(int, int)>& colourAt) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(
        0, w, h, 32, opaque ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            SDL_Color c = colourAt(x, y);
            static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x] =
                SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a);
        }
    if (opaque) {
        SDL_Surface* rgb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB24, 0);
        SDL_FreeSurface(s);
        s = rgb;
    }
    fs::create_directories(file.parent_path());
    ASSERT_EQ(IMG_SavePNG(s, file.string().c_str()), 0);
    SDL_FreeSurface(s);
}

// A headless engine at two output pixels per content unit, over a resource folder of its own.
class DisplayModelTest : public ::testing::Test {
  protected:
    DisplayModelTest() {
        // Left half red, right half blue; and an opaque one, all green.
        writePng(m_resources.path() / "halves.png", 20, 10, false, [](int x, int) {
            return x < 10 ? SDL_Color{255, 0, 0, 255} : SDL_Color{0, 0, 255, 255};
        });
        writePng(m_resources.path() / "green.png", 10, 10, true, [](int, int) {
            return SDL_Color{0, 255, 0, 255};
        });
        fx = std::make_unique<testing_support::EngineFixture>(
            engine::EngineConfig{.contentWidth = 480, .contentHeight = 320, .drawEveryFrame = false},
            m_resources.path());
    }
    engine::Engine& eng() { return fx->engine(); }
    engine::DisplayTree& tree() { return fx->engine().display(); }
    engine::RenderBackend& backend() { return fx->engine().platform().renderer(); }

    // Draws a frame and reads one output pixel at a content point.
    Rgb at(double x, double y) {
        if (!m_shot) shoot();
        int px = static_cast<int>(x * 2), py = static_cast<int>(y * 2);
        auto* p = static_cast<const Uint8*>(m_shot->pixels) + py * m_shot->pitch + px * 4;
        return {p[0], p[1], p[2]};
    }
    void shoot() {
        eng().draw();
        fs::path file = fx->dataDir() / "shot.png";
        ASSERT_TRUE(backend().savePng(file));
        if (m_shot) SDL_FreeSurface(m_shot);
        SDL_Surface* loaded = IMG_Load(file.string().c_str());
        m_shot = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
    }
    ~DisplayModelTest() override {
        if (m_shot) SDL_FreeSurface(m_shot);
    }
    engine::RectObject* background(Color c) {
        auto* r = tree().newRect(nullptr, {.x = 240, .y = 160, .width = 480, .height = 320, .fill = c});
        return r;
    }
    size_t warningsContaining(const std::string& text) const {
        size_t n = 0;
        for (auto& l : fx->logLines())
            if (l.level <= engine::LogLevel::Warning && l.message.find(text) != std::string::npos) ++n;
        return n;
    }

    testing_support::TempDir m_resources;
    std::unique_ptr<testing_support::EngineFixture> fx;
    SDL_Surface* m_shot = nullptr;
};

const Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kBlack{0, 0, 0};

// A kind the engine has never heard of: it shows one texture over its box.
class TextureView : public engine::DisplayObject {
  public:
    TextureView(engine::DisplayTree& tree, engine::Texture tex)
        : DisplayObject(tree), texture(std::move(tex)) {}
    std::string_view kindName() const override { return "textureView"; }
    void draw(engine::DrawContext& dc, const engine::Affine& world, double opacity) override {
        dc.textureBox(world, localBounds(), texture,
                      {0, 0, double(texture.width()), double(texture.height())},
                      engine::withAlpha(fill, opacity), engine::BlendMode::Normal);
    }
    engine::Texture texture;
};

TEST_F(DisplayModelTest, UploadsHangingOverAnEdgeLandWhereTheyBelong) {
    // A 4 by 4 texture shown at 10 units a pixel; each upload is 3 by 3 of distinct pixels.
    struct Case {
        const char* what;
        engine::IntRect rect;
        int texX, texY;    // a texture pixel to look at
        int fromX, fromY;  // the pixel of the upload that must be there
    };
    const std::vector<Case> cases = {
        {"inside", {1, 1, 3, 3}, 2, 3, 1, 2},
        {"over the bottom-right corner", {2, 2, 3, 3}, 3, 3, 1, 1},
        {"over the top-left corner", {-1, -2, 3, 3}, 0, 0, 1, 2},
        {"over the left edge", {-2, 1, 3, 3}, 0, 2, 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Texture tex = backend().createStreamingTexture(4, 4, engine::PixelLayout::Rgba);
        ASSERT_TRUE(tex);
        std::vector<uint8_t> black(4 * 4 * 4, 0);
        for (size_t i = 3; i < black.size(); i += 4) black[i] = 255;
        backend().updateTexture(tex, {0, 0, 4, 4}, black.data(), 16);
        // Pixel (i, j) of the upload has red 40 i + 1 and green 40 j + 1.
        std::vector<uint8_t> up(3 * 3 * 4);
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) {
                uint8_t* p = &up[(j * 3 + i) * 4];
                p[0] = static_cast<uint8_t>(40 * i + 1), p[1] = static_cast<uint8_t>(40 * j + 1), p[2] = 0,
                p[3] = 255;
            }
        backend().updateTexture(tex, c.rect, up.data(), 12);
        auto view = std::make_unique<TextureView>(tree(), std::move(tex));
        view->anchorX = view->anchorY = 0;
        view->width = view->height = 40;
        auto* shown = tree().stage().insert(std::move(view));
        shoot();
        // Magnified, the middle of a texture pixel is filtered a little towards its neighbours,
        // which differ by 40: a few units of it, never a neighbour's value.
        const Rgb seen = at(c.texX * 10 + 5, c.texY * 10 + 5);
        EXPECT_NEAR(seen.r, 40 * c.fromX + 1, 5) << seen;
        EXPECT_NEAR(seen.g, 40 * c.fromY + 1, 5) << seen;
        EXPECT_EQ(seen.b, 0);
        shown->removeSelf();
        eng().frame();
    }
    // Entirely outside: nothing, and no crash.
    engine::Texture tex = backend().createStreamingTexture(4, 4, engine::PixelLayout::Bgra);
    std::vector<uint8_t> some(64, 255);
    backend().updateTexture(tex, {10, 10, 4, 4}, some.data(), 16);
    backend().updateTexture(tex, {-8, 0, 4, 4}, some.data(), 16);
}

TEST_F(DisplayModelTest, ImageShowsItsSourceRectangleOnly) {
    background(Color{0, 0, 0, 1});
    auto* img =
        tree().newImage(nullptr, {.file = "halves.png", .width = 40, .height = 40, .x = 100, .y = 100});
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(at(85, 100), kRed);
    EXPECT_EQ(at(115, 100), kBlue);
    img->source = engine::Rect{10, 0, 10, 10};  // the right half, in the image's units
    shoot();
    EXPECT_EQ(at(85, 100), kBlue);
    EXPECT_EQ(at(115, 100), kBlue);
    img->source = engine::Rect{0, 0, 10, 10};
    img->rotation = 30;  // turned, through the triangles
    shoot();
    EXPECT_EQ(at(100, 100), kRed);
}

TEST_F(DisplayModelTest, GroupDrawsItsChildrenOnlyInsideItsClip) {
    background(Color{0, 0, 0, 1});
    auto* g = tree().newGroup();
    g->x = 100, g->y = 100;
    g->clip = engine::Rect{-20, -20, 40, 40};
    tree().newRect(g, {.width = 200, .height = 200, .fill = {1, 0, 0, 1}});
    // A clip inside a clip leaves their overlap.
    auto* inner = tree().newGroup(g);
    inner->clip = engine::Rect{0, 0, 100, 100};
    tree().newRect(inner, {.width = 200, .height = 200, .fill = {0, 0, 1, 1}});
    EXPECT_EQ(at(90, 90), kRed);
    EXPECT_EQ(at(110, 110), kBlue);
    EXPECT_EQ(at(125, 110), kBlack) << "outside the outer clip";
    EXPECT_EQ(at(75, 75), kBlack);
    // Something drawn after the group is not clipped.
    tree().newRect(nullptr, {.x = 200, .y = 200, .width = 10, .height = 10, .fill = {0, 1, 0, 1}});
    shoot();
    EXPECT_EQ(at(200, 200), kGreen);
}

TEST_F(DisplayModelTest, OpaquePicturesDrawUnblendedOnlyWhereThatChangesNothing) {
    background(Color{1, 0, 0, 1});
    auto* img =
        tree().newImage(nullptr, {.file = "green.png", .width = 40, .height = 40, .x = 100, .y = 100});
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(at(100, 100), kGreen);
    img->alpha = 0.5;  // half over red
    shoot();
    Rgb half = at(100, 100);
    EXPECT_NEAR(half.r, 128, 2);
    EXPECT_NEAR(half.g, 128, 2);
    img->alpha = 1;
    img->rotation = 45;  // the corners of its box around it stay red
    shoot();
    EXPECT_EQ(at(100, 100), kGreen);
    EXPECT_EQ(at(82, 82), kRed);
}

TEST_F(DisplayModelTest, BlendModesThatAreNotDrawnAreRefusedOnceEach) {
    background(Color{1, 0, 0, 1});
    auto* screen =
        tree().newImage(nullptr, {.file = "green.png", .width = 40, .height = 40, .x = 100, .y = 100});
    auto* erase =
        tree().newImage(nullptr, {.file = "green.png", .width = 40, .height = 40, .x = 200, .y = 100});
    screen->blend = engine::BlendMode::Screen;
    erase->blend = engine::BlendMode::Erase;
    for (int i = 0; i < 3; ++i) shoot();
    EXPECT_EQ(at(100, 100), kRed) << "not drawn as normal";
    EXPECT_EQ(at(200, 100), kRed);
    EXPECT_EQ(warningsContaining("blend mode screen is not drawn"), 1u);
    EXPECT_EQ(warningsContaining("blend mode erase is not drawn"), 1u);
}

TEST_F(DisplayModelTest, TexturesGoWithTheirOwnersAndTheImageCacheWithTheScene) {
    size_t before = backend().liveTextureCount();
    auto* text = tree().newText(nullptr, {.text = "Hello", .fontSize = 20});
    shoot();
    EXPECT_EQ(backend().liveTextureCount(), before + 1);
    text->removeSelf();
    eng().frame();
    EXPECT_EQ(backend().liveTextureCount(), before);

    // Two images of one file share a texture; one on the stage keeps it when a scene ends.
    auto* view = tree().newGroup(&tree().sceneLayer());
    tree().newImage(view, {.file = "halves.png"});
    tree().newImage(view, {.file = "halves.png"});
    tree().newImage(view, {.file = "green.png"});
    auto* kept =
        tree().newImage(nullptr, {.file = "green.png", .width = 40, .height = 40, .x = 100, .y = 100});
    EXPECT_EQ(backend().liveTextureCount(), before + 2);
    view->removeSelf();
    eng().frame();
    EXPECT_EQ(backend().liveTextureCount(), before + 1) << "the scene's own picture is released";
    shoot();
    EXPECT_EQ(at(100, 100), kGreen);

    // On request, what the stage still shows stays, the rest goes.
    auto* other = tree().newImage(nullptr, {.file = "halves.png"});
    EXPECT_EQ(backend().liveTextureCount(), before + 2);
    other->removeSelf();
    eng().frame();
    tree().releaseImageCache();
    EXPECT_EQ(backend().liveTextureCount(), before + 1);
    kept->removeSelf();
    eng().frame();
    tree().releaseImageCache();
    EXPECT_EQ(backend().liveTextureCount(), before);
}

TEST(GroupChildrenTest, RemovingManySiblingsKeepsTheOrderOfTheRest) {
    engine::Log log;
    engine::DisplayTree tree(log, nullptr, nullptr);
    auto* g = tree.newGroup();
    std::vector<engine::DisplayObject*> kids;
    for (int i = 0; i < 10; ++i) {
        kids.push_back(tree.newRect(g, {}));
        kids.back()->name = std::to_string(i);
    }
    auto names = [&] {
        std::string s;
        for (size_t i = 0; i < g->numChildren(); ++i) s += g->child(i)->name;
        return s;
    };
    for (int i : {0, 3, 4, 9}) kids[i]->removeSelf();
    kids[8]->toBack();
    kids[1]->toFront();
    kids[5]->removeSelf();
    tree.newRect(g, {})->name = "x";
    kids[6]->removeSelf();
    EXPECT_EQ(names(), "8271x") << "removed: 0 3 4 9 5 6; 8 to the back, 1 to the front";
    kids[2]->removeSelf();
    kids[7]->removeSelf();
    EXPECT_EQ(names(), "81x");
    tree.collectGarbage();
}

}  // namespace
