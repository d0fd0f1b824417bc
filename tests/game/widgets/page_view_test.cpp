// The older chooser widgets on a headless engine at 569 by 320 with the real packs: where the
// twenty thumbnails stand, how a drag on an item is split between pressing it and scrolling the
// list, which list a drag goes to when two were built, and what remove() and the owners' ends
// take away.
#include "game/widgets/page_view.hpp"

#include <gtest/gtest.h>

#include "engine/display/image_object.hpp"
#include "engine/input/touch_dispatcher.hpp"
#include "game/content/scratch_config.hpp"
#include "support/engine_fixture.hpp"

namespace game {
namespace {

using engine::TouchPhase;

class PageViewTest : public ::testing::Test {
  protected:
    PageViewTest() {
        screen.setSize(569, 320);
        content = ScratchConfig::publish("none", true);
        group = fixture.engine().display().newGroup(&fixture.engine().display().sceneLayer());
    }

    std::unique_ptr<PageView> make() {
        return std::make_unique<PageView>(PageViewParts{.engine = fixture.engine(),
                                                        .screen = screen,
                                                        .content = content,
                                                        .menuItem = menuItem,
                                                        .logger = logger});
    }
    MenuItem::Select recordSelection() {
        return [this](const MenuItem::Item& item) { selected.push_back(item.id); };
    }
    engine::ImageObject* image(const MenuItem::Item& item) {
        return fixture.engine().display().find<engine::ImageObject>(item.image);
    }
    // A touch that begins at from, moves by (dx, dy) in one step and ends there.
    void drag(engine::Point from, double dx, double dy) {
        fixture.touch(TouchPhase::Began, from.x, from.y);
        fixture.touch(TouchPhase::Moved, from.x + dx, from.y + dy);
        fixture.touch(TouchPhase::Ended, from.x + dx, from.y + dy);
    }

    testing_support::EngineFixture fixture{
        engine::EngineConfig{.contentWidth = 569, .contentHeight = 320, .drawEveryFrame = false}};
    std::vector<std::string> lines;
    foundation::Logger logger{[this](const std::string& line) { lines.push_back(line); }};
    foundation::ScreenMetrics screen;
    ContentTables content;
    MenuItem menuItem{fixture.engine()};
    engine::Group* group = nullptr;
    std::vector<int> selected;
};

TEST_F(PageViewTest, TwentyPacksStandInTwoRowsAroundTheMiddle) {
    auto pages = make();
    pages->create(*group, recordSelection());
    const auto& items = pages->items();
    ASSERT_EQ(items.size(), 20u);
    struct Case {
        size_t listed;  // position in items()
        int id;
        double x, y, anchorY;
    };
    // Top row: packs 1, 3, ... 19 by their bottom-left corners at h / 2 - 10; the bottom row, as
    // wide, starts at the same x with top-left corners at h / 2 + 10.
    const Case cases[] = {
        {0, 1, 50, 150, 1},  {1, 3, 240, 150, 1},  {9, 19, 1760, 150, 1},
        {10, 2, 50, 170, 0}, {11, 4, 240, 170, 0}, {19, 20, 1760, 170, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(items[c.listed].id, c.id);
        auto* img = image(items[c.listed]);
        ASSERT_NE(img, nullptr);
        EXPECT_EQ(img->imagePath,
                  "Resource/" + content.packs[static_cast<size_t>(c.id - 1)].folder + "/menu.png");
        EXPECT_DOUBLE_EQ(img->x, c.x);
        EXPECT_DOUBLE_EQ(img->y, c.y);
        EXPECT_DOUBLE_EQ(img->anchorX, 0);
        EXPECT_DOUBLE_EQ(img->anchorY, c.anchorY);
        EXPECT_DOUBLE_EQ(img->width, 170);
        EXPECT_DOUBLE_EQ(img->height, 108);
    }
    // The list ends 50 after the last thumbnail, as it begins 50 before the first.
    auto* view = pages->scrollView();
    ASSERT_NE(view, nullptr);
    pages->setContentPosition(-100000, -50);
    const auto at = pages->getContentPosition();
    ASSERT_TRUE(at);
    EXPECT_DOUBLE_EQ(at->x, 569 - (50 + 1880 + 50));
    EXPECT_DOUBLE_EQ(at->y, 0) << "the list does not scroll up or down";
}

TEST_F(PageViewTest, AnOddPackStandsAloneAtTheEndOfTheTopRowAndTheBottomRowIsCentred) {
    content.packs.resize(5);
    auto pages = make();
    pages->create(*group, recordSelection());
    const auto& items = pages->items();
    ASSERT_EQ(items.size(), 5u);
    const int ids[] = {1, 3, 5, 2, 4};
    // Top row 3 * 170 + 2 * 20 = 550 wide, bottom row 360: the bottom starts (550 - 360) / 2 in.
    const double xs[] = {50, 240, 430, 145, 335};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(items[i].id, ids[i]);
        EXPECT_DOUBLE_EQ(image(items[i])->x, xs[i]) << "item " << ids[i];
    }
}

TEST_F(PageViewTest, ASmallSidewaysMoveHandsOverAndAnUpOrDownOneUpTo50Presses) {
    struct Case {
        double dx, dy;
        bool handsOver, selects;
    };
    const Case cases[] = {
        {6, 0, true, false},  // past 5 sideways: the list takes the touch, nothing is chosen
        {-6, 0, true, false},  {5, 0, false, true},   {-5, 0, false, true},
        {0, -40, false, true},  // up 40 stays with the item
        {0, -50, false, true}, {0, -51, true, false}, {0, 45, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
        selected.clear();
        auto pages = make();
        pages->create(*group, recordSelection());
        // Pack 1's thumbnail spans x 50..220 and y 42..150.
        const engine::Point from{100, 95};
        fixture.touch(TouchPhase::Began, from.x, from.y);
        fixture.touch(TouchPhase::Moved, from.x + c.dx, from.y + c.dy);
        EXPECT_EQ(fixture.engine().touch().focus(1) == pages->scrollView(), c.handsOver);
        fixture.touch(TouchPhase::Ended, from.x + c.dx, from.y + c.dy);
        EXPECT_EQ(selected, c.selects ? std::vector<int>{1} : std::vector<int>{});
    }
}

TEST_F(PageViewTest, ItemDragsGoToTheListOfTheLatestBuild) {
    auto first = make();
    first->create(*group, recordSelection());
    // The second list lies out of the way, so the finger lands on the first one's item.
    auto* other = fixture.engine().display().newGroup(&fixture.engine().display().sceneLayer());
    other->y = 1000;
    auto second = make();
    second->create(*other, recordSelection());
    ASSERT_EQ(menuItem.scrollView(), second->scrollView());

    fixture.touch(TouchPhase::Began, 300, 110);
    fixture.touch(TouchPhase::Moved, 290, 110);
    fixture.touch(TouchPhase::Moved, 260, 110);
    fixture.touch(TouchPhase::Ended, 260, 110);
    EXPECT_DOUBLE_EQ(first->getContentPosition()->x, 0);
    EXPECT_DOUBLE_EQ(second->getContentPosition()->x, -30);
    EXPECT_TRUE(selected.empty());

    // With the latest list gone, a drag stays with the item and its end still presses it.
    second.reset();
    EXPECT_EQ(menuItem.scrollView(), nullptr);
    drag({300, 110}, -30, 0);
    EXPECT_EQ(selected, std::vector<int>{3});
    EXPECT_DOUBLE_EQ(first->getContentPosition()->x, 0);
}

TEST_F(PageViewTest, RemoveTakesTheBuildAwayAndDoesNothingWithoutOne) {
    auto pages = make();
    pages->remove();
    EXPECT_EQ(group->numChildren(), 0u);
    EXPECT_FALSE(pages->getContentPosition());
    pages->setContentPosition(-10, 0);
    EXPECT_EQ(lines.size(), 2u) << "one line for each call before a build";

    pages->create(*group, recordSelection());
    pages->setContentPosition(-300, 0);
    EXPECT_DOUBLE_EQ(pages->getContentPosition()->x, -300) << "at once";
    pages->remove();
    EXPECT_EQ(group->numChildren(), 0u);
    EXPECT_TRUE(pages->items().empty());
    EXPECT_EQ(pages->scrollView(), nullptr);

    // A new build starts from an empty list; so does a build over a build.
    pages->create(*group, recordSelection());
    pages->create(*group, recordSelection());
    EXPECT_EQ(pages->items().size(), 20u);
    EXPECT_EQ(group->numChildren(), 1u);
    EXPECT_DOUBLE_EQ(pages->getContentPosition()->x, 0);

    // The page view's end takes its list with it.
    pages.reset();
    EXPECT_EQ(group->numChildren(), 0u);
}

TEST_F(PageViewTest, AGroupTheCallerRemovedLeavesNothingToReach) {
    auto pages = make();
    pages->create(*group, recordSelection());
    group->removeSelf();
    fixture.frame();
    EXPECT_EQ(pages->scrollView(), nullptr);
    EXPECT_FALSE(pages->getContentPosition());
    pages->remove();
    pages.reset();
}

TEST_F(PageViewTest, ItemsOfAModuleThatHasGoneIgnoreTouches) {
    auto module = std::make_unique<MenuItem>(fixture.engine());
    auto pages = std::make_unique<PageView>(PageViewParts{.engine = fixture.engine(),
                                                          .screen = screen,
                                                          .content = content,
                                                          .menuItem = *module,
                                                          .logger = logger});
    pages->create(*group, recordSelection());
    module.reset();
    drag({100, 110}, 0, 0);
    EXPECT_TRUE(selected.empty());
}

}  // namespace
}  // namespace game
