// The rest of the kit: key subscriptions and the platform's default action for a key nobody
// took, the blocking background and the overlay, resize, the screen reading, the immersive
// switch, and the two checks that stop the app (the configuration, an unknown image name).
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/game_app.hpp"
#include "engine/core/fatal.hpp"
#include "support/fatal_stop.hpp"
#include "ui/kit/kit_fixture.hpp"

namespace {

using engine::KeyEvent;
using engine::KeyPhase;
using engine::TouchPhase;
using kit_test::Kit;

// Checks the kit's keys, overlays, resizing and screen reading, and the two stops, mostly as
// tables with a new Kit for each case. Key cases subscribe handlers, send one key and compare who
// ran and whether the key was taken. Overlay cases put a listening rectangle underneath and count
// what gets through. The fatal cases replace the handler that ends the app with one that throws
// Stopped, so the test can catch the stop and look at the log afterwards.
TEST(UiKeys, Subscriptions) {
    struct Case {
        const char* what;
        // Subscribes; the handlers append their name to `ran`.
        std::function<void(ui::Ui&, std::vector<std::string>& ran)> subscribe;
        KeyEvent key;
        std::vector<std::string> ran;
        // What dispatchKey returns: true when at least one handler that ran returned true.
        bool handled;
    } cases[] = {
        {"two handlers on back, one true: both run, the key is taken",
         [](ui::Ui& ui, auto& ran) {
             // The comma expression records the name first and then returns the bool that says
             // whether the key was taken.
             ui.subscribeKey("back", ui.keyHandler([&ran] { return ran.push_back("a"), true; }));
             // Runs although the handler before it took the key: a true does not end the walk, it
             // just counts towards the result.
             ui.subscribeKey("back", ui.keyHandler([&ran] { return ran.push_back("b"), false; }));
         },
         {"back", KeyPhase::Down},
         {"a", "b"},
         true},
        {"the same handler twice on one key runs once",
         [](ui::Ui& ui, auto& ran) {
             // The handler is kept in a variable because identity comes from the keyHandler call:
             // two calls give two handlers, as in the case above, while one value subscribed twice
             // stays one.
             const auto handler = ui.keyHandler([&ran] { return ran.push_back("a"), false; });
             ui.subscribeKey("back", handler);
             ui.subscribeKey("back", handler);
         },
         {"back", KeyPhase::Down},
         {"a"},
         false},
        {"a copy of a handler is the same handler",
         [](ui::Ui& ui, auto& ran) {
             const auto handler = ui.keyHandler([&ran] { return ran.push_back("a"), false; });
             const auto copy = handler;
             ui.subscribeKey("back", handler);
             ui.subscribeKey("back", copy);
             // Covers "back" a third time, through the back button's own subscription, and still
             // adds no second run.
             ui.subscribeBackButton(copy);
         },
         {"back", KeyPhase::Down},
         {"a"},
         false},
        {"up calls nobody",
         [](ui::Ui& ui, auto& ran) {
             // Returns true, so a call on the release would show both in the list and in the
             // result.
             ui.subscribeBackButton(ui.keyHandler([&ran] { return ran.push_back("a"), true; }));
         },
         {"back", KeyPhase::Up},
         {},
         false},
        {"the back button also claims q",
         [](ui::Ui& ui, auto& ran) {
             ui.subscribeBackButton(ui.keyHandler([&ran] { return ran.push_back("a"), true; }));
         },
         {"q", KeyPhase::Down},
         {"a"},
         true},
        {"unsubscribed from both",
         [](ui::Ui& ui, auto& ran) {
             const auto handler = ui.keyHandler([&ran] { return ran.push_back("a"), true; });
             ui.subscribeBackButton(handler);
             // Has to undo both subscriptions; the case sends "q", the key that is easier to
             // forget.
             ui.unsubscribeBackButton(handler);
         },
         {"q", KeyPhase::Down},
         {},
         false},
        {"unsubscribed from one key, still on the other",
         [](ui::Ui& ui, auto& ran) {
             const auto handler = ui.keyHandler([&ran] { return ran.push_back("a"), true; });
             ui.subscribeBackButton(handler);
             // Drops "back" alone. The back button is two separate subscriptions, so "q" still
             // reaches the handler.
             ui.unsubscribeKey("back", handler);
         },
         {"q", KeyPhase::Down},
         {"a"},
         true},
        {"another key's subscribers are not called",
         [](ui::Ui& ui, auto& ran) {
             ui.subscribeKey("x", ui.keyHandler([&ran] { return ran.push_back("a"), true; }));
         },
         {"back", KeyPhase::Down},
         {},
         false},
        {"a handler that unsubscribes itself does not stop the others",
         [](ui::Ui& ui, auto& ran) {
             // The function needs its own handler in order to unsubscribe it, but that exists just
             // after keyHandler returns. The shared pointer gives it a place to look it up when it
             // runs.
             auto self = std::make_shared<ui::KeyHandler>();
             *self = ui.keyHandler([&ui, &ran, self] {
                 // Comes before the reset, which empties the value that unsubscribeKey needs.
                 ui.unsubscribeKey("back", *self);
                 *self = {};  // lets the handler go: it held itself
                 // By now the subscription and *self have both let go of this function, yet it
                 // still reads its captured list. The walk therefore has to keep the running
                 // handler alive until it returns.
                 return ran.push_back("a"), false;
             });
             ui.subscribeKey("back", *self);
             ui.subscribeKey("back", ui.keyHandler([&ran] { return ran.push_back("b"), false; }));
         },
         {"back", KeyPhase::Down},
         {"a", "b"},
         false},
        {"a handler removed by an earlier one in the same walk does not run",
         [](ui::Ui& ui, auto& ran) {
             // Made before the handler that removes it, which captures a copy; a copy counts as
             // the same handler, so unsubscribing through it works.
             const auto later = ui.keyHandler([&ran] { return ran.push_back("b"), true; });
             // Subscribed first so that it runs first. The walk must check that a handler is still
             // subscribed before calling it, not merely go through a list taken at the start.
             ui.subscribeKey("back", ui.keyHandler([&ui, &ran, later] {
                 ui.unsubscribeKey("back", later);
                 return ran.push_back("a"), false;
             }));
             ui.subscribeKey("back", later);
         },
         {"back", KeyPhase::Down},
         {"a"},
         false},
        {"a handler subscribed during the walk waits for the next key",
         [](ui::Ui& ui, auto& ran) {
             // Would return true, so running too early would also turn the expected false into
             // true.
             const auto added = ui.keyHandler([&ran] { return ran.push_back("b"), true; });
             ui.subscribeKey("back", ui.keyHandler([&ui, &ran, added] {
                 ui.subscribeKey("back", added);
                 return ran.push_back("a"), false;
             }));
         },
         {"back", KeyPhase::Down},
         {"a"},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Kit kit(SCRATCH_RESOURCE_DIR, "iphone");
        std::vector<std::string> ran;
        c.subscribe(kit.ui(), ran);
        // Sends the key directly, without the event queue, so the result is there at once and no
        // frame is needed.
        EXPECT_EQ(kit.fx.engine().dispatchKey(c.key), c.handled);
        EXPECT_EQ(ran, c.ran);
    }
}

TEST(UiKeys, TheDefaultActionRunsWhenNeitherThePressNorTheReleaseWasTaken) {
    struct Case {
        const char* what;
        bool takeDown, takeUp;
        // How often the default action runs for one press and its release.
        int defaults;
    } cases[] = {
        {"neither taken", false, false, 1},
        {"the press taken", true, false, 0},
        {"the release taken", false, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Kit kit;
        auto& engine = kit.fx.engine();
        std::vector<std::string> defaults;
        // Replaces the platform's action with one that records the key's name.
        engine.setKeyDefaultAction([&](const KeyEvent& k) { defaults.push_back(k.keyName); });
        engine.keyListeners().addForLife(
            [&c](const KeyEvent& k) { return k.phase == KeyPhase::Down ? c.takeDown : c.takeUp; });
        // Injected events wait in the queue until the next frame, which handles the press and the
        // release in order.
        engine.inject(KeyEvent{"back", KeyPhase::Down});
        engine.inject(KeyEvent{"back", KeyPhase::Up});
        kit.fx.frame();
        // With the press taken, the release goes untaken and still no default runs, so the press's
        // outcome is remembered until the release.
        EXPECT_EQ(static_cast<int>(defaults.size()), c.defaults);
        // A release without its press (the press went to a window before) does nothing.
        engine.inject(KeyEvent{"back", KeyPhase::Up});
        kit.fx.frame();
        // Unchanged in each case: the first release must also clear the remembered press, or this
        // one would run the default a second time.
        EXPECT_EQ(static_cast<int>(defaults.size()), c.defaults);
    }
}

TEST(UiOverlays, ABlockingBackgroundTakesEveryTouchEvenWhenInvisible) {
    struct Case {
        // Fields left out keep their defaults, and so does one of the wrong type: alpha "half"
        // gives 0.9, while a numeric 0 is accepted as it is.
        nlohmann::json options;
        double x, y, width, height, alpha;
    } cases[] = {
        {nullptr, 240, 160, 480, 320, 0.9},
        {{{"alpha", 0}}, 240, 160, 480, 320, 0},
        {{{"x", 100}, {"width", 50}, {"color", "#ff0000"}}, 100, 160, 50, 320, 0.9},
        {{{"alpha", "half"}}, 240, 160, 480, 320, 0.9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.dump());
        Kit kit;
        auto& tree = kit.fx.engine().display();
        int belowTouches = 0, belowTaps = 0;
        // Fills the content and lies under the background. It listens for touches and for taps
        // because a press and release in one place can arrive as either.
        auto* below = tree.newRect(nullptr, {.x = 240, .y = 160, .width = 480, .height = 320});
        below->addTouchListener([&](const engine::TouchEvent&) { return ++belowTouches, true; });
        below->addTapListener([&](const engine::TapEvent&) { return ++belowTaps, true; });
        auto* back = kit.ui().createBlockingBackground(c.options);
        EXPECT_EQ(back->x, c.x);
        EXPECT_EQ(back->y, c.y);
        EXPECT_EQ(back->width, c.width);
        EXPECT_EQ(back->height, c.height);
        EXPECT_DOUBLE_EQ(back->alpha, c.alpha);
        // Aimed at the background's own centre, so the narrow one, 75 to 125 wide, is hit as well.
        kit.fx.touch(TouchPhase::Began, c.x, c.y);
        kit.fx.touch(TouchPhase::Ended, c.x, c.y);
        EXPECT_EQ(belowTouches + belowTaps, 0);
    }
    Kit red;
    EXPECT_EQ(red.ui().createBlockingBackground({{"color", "#ff0000"}})->fill, (engine::Color{1, 0, 0, 1}));
    // Has to come before the bad alpha below, since linesWith searches everything logged so far.
    EXPECT_EQ(red.linesWith("createBlockingBackground"), 0);
    red.ui().createBlockingBackground({{"alpha", "half"}});
    EXPECT_EQ(red.linesWith("createBlockingBackground: alpha \"half\" is not usable; keeping 0.9"), 1);
}

TEST(UiOverlays, TheOverlaySlotHoldsTheLastOneUntilHidden) {
    Kit kit;
    auto& ui = kit.ui();
    auto& tree = kit.fx.engine().display();
    int belowTouches = 0;
    auto* below = tree.newRect(nullptr, {.x = 240, .y = 160, .width = 480, .height = 320});
    below->addTouchListener([&](const engine::TouchEvent&) { return ++belowTouches, true; });

    auto* first = ui.showFullScreenOverlay("#0f0204", 0.6, false);
    EXPECT_EQ(first->width, 480);
    kit.fx.touch(TouchPhase::Began, 240, 160);
    EXPECT_EQ(belowTouches, 1) << "not blocking";
    // Takes over the slot but leaves the first overlay on the screen; from here on the kit no
    // longer hides that one.
    auto* second = ui.showFullScreenOverlay("#0f0204", 0.6, true);
    kit.fx.touch(TouchPhase::Began, 240, 160);
    EXPECT_EQ(belowTouches, 1);
    ui.hideFullScreenOverlay();
    EXPECT_TRUE(second->isRemoved());
    EXPECT_FALSE(first->isRemoved()) << "the slot holds one overlay";
    // Hiding twice must be harmless: the second call finds the slot empty and must not fall back
    // to the first overlay.
    ui.hideFullScreenOverlay();  // empty slot
    auto* third = ui.showFullScreenOverlay("#000000", 1, true);
    // The overlay is removed behind the kit's back, and a frame passes so the engine can finish
    // with it. Hiding it afterwards must cope with an object that no longer exists.
    third->removeSelf();
    kit.fx.frame();
    ui.hideFullScreenOverlay();  // already gone
    EXPECT_FALSE(first->isRemoved());
}

// The factor is the smaller of maxW / width and maxH / height to fit and the larger to cover. For
// 50 by 50 in 200 by 100 the ratios are 4 and 2, so fitting gives 100 by 100 and covering 200 by
// 200. Small objects are enlarged too.
TEST(UiKit, ResizeFitsOrCovers) {
    struct Case {
        double width, height, maxW, maxH;
        bool cover;
        double newWidth, newHeight, factor;
    } cases[] = {
        {200, 100, 100, 100, false, 100, 50, 0.5}, {200, 100, 100, 100, true, 200, 100, 1},
        {100, 200, 100, 100, false, 50, 100, 0.5}, {100, 200, 100, 100, true, 100, 200, 1},
        {50, 50, 200, 100, false, 100, 100, 2},    {50, 50, 200, 100, true, 200, 200, 4},
    };
    for (const auto& c : cases) {
        Kit kit;
        auto* r = kit.fx.engine().display().newRect(nullptr, {.width = c.width, .height = c.height});
        // The return value is the factor, while the new size goes into the object's width and
        // height.
        EXPECT_DOUBLE_EQ(kit.ui().resize(*r, c.maxW, c.maxH, c.cover), c.factor);
        EXPECT_DOUBLE_EQ(r->width, c.newWidth);
        EXPECT_DOUBLE_EQ(r->height, c.newHeight);
    }
}

TEST(UiKit, TheScreenReadingCountsTheBarsAndImmersiveModeIsForAndroidOnly) {
    Kit kit;
    auto& engine = kit.fx.engine();
    // Twice as wide as the 480 by 320 content: bars of 80 left and right.
    engine.inject(engine::ResizeEvent{1280, 640});
    // The resize waits in the queue until a frame runs; reading the screen before that would still
    // give the old window.
    kit.fx.frame();
    kit.ui().refreshGlobalScreenCoordinates();
    const ui::ScreenCoordinates& c = kit.ui().coordinates();
    // The height gives 640 / 320 = 2 pixels a unit, so 1280 pixels are 640 units wide. The 160
    // beyond the content split evenly: the left side is at -80 and the right at 480 + 80 = 560.
    EXPECT_DOUBLE_EQ(c.w, 640);
    EXPECT_DOUBLE_EQ(c.h, 320);
    EXPECT_DOUBLE_EQ(c.leftSide, -80);
    EXPECT_DOUBLE_EQ(c.rightSide, 560);
    EXPECT_DOUBLE_EQ(c.centerX, 240);
    EXPECT_DOUBLE_EQ(c.totalWidth, 640);
    EXPECT_DOUBLE_EQ(c.bottomSide, 320);
    // The refresh also writes to the screen record shared through the context, which the fixture
    // had set to 480 wide.
    EXPECT_DOUBLE_EQ(kit.ctx.screen.w, 640);
    EXPECT_DOUBLE_EQ(kit.ctx.screen.centerX, 240) << "the kit's centre, not start-up's";

    for (const char* device : {"google-phone", "iphone"}) {
        Kit on(SCRATCH_RESOURCE_DIR, device);
        on.ui().immersiveMode();
        // Compared as a string, since comparing two char pointers would compare addresses.
        const bool android = std::string(device) == "google-phone";
        // The emptiness test comes first because back() on an empty record is undefined.
        EXPECT_EQ(!on.native.record().empty() && on.native.record().back()["op"] == "immersive", android)
            << device;
    }
}

using testing_support::Stopped;

TEST(UiKit, AMissingConfigurationOrImageNameStopsTheApp) {
    // Throwing leaves the failing call at the point where the app would have ended. The scope must
    // be set before the kit is made and covers the unknown names further down too.
    engine::FatalHandlerScope intercept([](const std::string& m) { throw Stopped(m); });
    for (const char* config : {"", "not json", "[1, 2]"}) {
        SCOPED_TRACE(config);
        testing_support::TempDir tree;
        // *config is false for an empty string, which then gets no file at all; other entries are
        // written out, so unreadable text and JSON that is not an object are tried as well.
        if (*config) {
            std::filesystem::create_directories(tree.path() / "lib/ui");
            std::ofstream(tree.path() / "lib/ui/uiConfig.json") << config;
        }
        // Building the fixture does not load the configuration; that happens at the first ui()
        // call, inside the try.
        Kit kit(tree.path());
        try {
            kit.ui();
            ADD_FAILURE() << "the kit was made";
        } catch (const Stopped& s) {
            EXPECT_STREQ(s.what(), "UI ASSET CONFIG CANT BE FOUND");
        }
        int logged = 0;
        // The kit is declared outside the try block, so its log can still be read after the throw.
        // The stop must be logged exactly once, as an error on the "ui" channel.
        for (const auto& l : kit.fx.logLines())
            logged += l.level == engine::LogLevel::Error && l.channel == "ui" &&
                      l.message == ui::Ui::kMissingConfig;
        EXPECT_EQ(logged, 1);
    }
    // Back on the game's resource tree, to show that known names resolve to full paths before the
    // unknown ones are asked for.
    Kit kit;
    EXPECT_EQ(kit.ui().getIconBg("blue"), "lib/ui/assets/icon_bg_blue.png");
    EXPECT_EQ(kit.ui().getIconFg("arrow_left"), "lib/ui/assets/icon_arrow_left.png");
    // "play" is a known foreground image, so asking for it as a background shows that the two
    // groups of names are searched separately.
    struct Ask {
        std::function<void()> ask;
        const char* message;
    } asks[] = {
        {[&] { (void)kit.ui().getIconBg("play"); }, "Image play not found. Bailing out."},
        {[&] { kit.ui().createIconButton("nosuch", "blue", {}, 10, 10); },
         "Image nosuch not found. Bailing out."},
    };
    for (const auto& a : asks) {
        try {
            a.ask();
            ADD_FAILURE() << "an unknown name went through: " << a.message;
        } catch (const Stopped& s) {
            EXPECT_STREQ(s.what(), a.message);
        }
    }
}

// Start-up loads the kit when it registers the popups, after the launch count and before any
// scene: a tree without the configuration stops there.
TEST(UiKit, StartUpStopsWithoutTheConfigurationWhenItRegistersThePopups) {
    engine::FatalHandlerScope intercept([](const std::string& m) { throw Stopped(m); });
    // Both directories start out empty, so the resource tree has no configuration to find.
    testing_support::TempDir resources, data;
    // Lives outside the try block so that the lines printed before the stop survive the throw.
    std::vector<std::string> console;
    std::string error;
    try {
        auto game =
            app::GameApp::create({.headless = true, .resources = resources.path(), .dataDir = data.path()},
                                 &error, [&](const std::string& line) { console.push_back(line); });
        // Reached just when create returns; the stop is expected as an exception, not as a message
        // in error.
        ADD_FAILURE() << "the app started";
    } catch (const Stopped& s) {
        EXPECT_STREQ(s.what(), ui::Ui::kMissingConfig);
    }
    // Gives the index of the first line containing the text, or -1 when there is none.
    auto find = [&](const std::string& text) {
        for (size_t i = 0; i < console.size(); ++i)
            if (console[i].find(text) != std::string::npos) return static_cast<int>(i);
        return -1;
    };
    // Lines are stored in the order they were printed, so a larger index means later. The launch
    // count must be there and the stop must come after it.
    const int counted = find("numLaunch: "), stopped = find(ui::Ui::kMissingConfig);
    EXPECT_GE(counted, 0);
    EXPECT_GT(stopped, counted);
    EXPECT_NE(console[static_cast<size_t>(stopped)].find("[ui]"), std::string::npos)
        << console[static_cast<size_t>(stopped)];
}

}  // namespace
