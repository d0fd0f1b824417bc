// The grid layout: cell sizes under the ratio rule, cell centres, placing and fitting objects,
// a full grid, and the three kinds of removal with the objects that move up.
#include "template_levels/grid_manager.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/display/rect_object.hpp"

namespace tmpl {
namespace {

// Each test builds its own grid over the display tree and logger kept here. What a grid did is
// read from its getters, from the objects it placed, from the lines in logged and, where a test
// passes that callback, from the lines in console.
class GridManagerTest : public ::testing::Test {
  protected:
    // The tests count logged lines, so the level is set before a grid can write its first one.
    GridManagerTest() { logger.setGlobalLogLevel(foundation::Logger::DUMP); }

    // The grid of the worked example: 3 columns and 2 rows in 320 x 200, outer margins 10,
    // gutters 5.
    static GridOptions example() {
        return {.columns = 3,
                .rows = 2,
                .width = 320,
                .height = 200,
                .innerMargin = {.rowGutter = 5, .columnGutter = 5},
                .outerMargin = {.top = 10, .bottom = 10, .left = 10, .right = 10}};
    }
    // The tree owns the object and the test borrows the pointer. The pointer outlasts a removal
    // from the display and ends when collectGarbage runs.
    engine::RectObject* rect(double width, double height) {
        return tree.newRect(nullptr, {.width = width, .height = height});
    }
    int lines(const std::string& text) const {
        int n = 0;
        // The comparison adds 1 or 0, so a line that holds the text twice still counts once.
        for (const auto& l : logged) n += l.find(text) != std::string::npos;
        return n;
    }

    // Members are destroyed in reverse order. log stands before tree, which takes it, and logged
    // before logger, whose callback writes into it, so neither outlives what it uses.
    engine::Log log;
    engine::DisplayTree tree{log, nullptr, nullptr};
    std::vector<std::string> logged;
    std::vector<std::string> console;
    foundation::Logger logger{[this](const std::string& text) { logged.push_back(text); }};
};

TEST_F(GridManagerTest, WorkedExampleGivesItsCellSizeGridSizeAndCentres) {
    GridManager grid(tree, logger, example(), [this](const std::string& line) { console.push_back(line); });
    // The raw cell is (320 - 20 - 2 * 5) / 3 = 96.67 wide and (200 - 20 - 5) / 2 = 87.5 high. At
    // ratio 1 the width may be at most 87.5 * 1, so it comes down and the height stays.
    EXPECT_DOUBLE_EQ(grid.maxCellWidth(), 87.5) << "the raw width 96.67 is held to the ratio 1";
    EXPECT_DOUBLE_EQ(grid.maxCellHeight(), 87.5);
    // The grid size is added up again from the final cells: 3 * 87.5 + 2 * 5 + 20 = 292.5 across
    // and 2 * 87.5 + 5 + 20 = 200 down. The width therefore ends below the 320 asked for.
    EXPECT_DOUBLE_EQ(grid.widthBasedOnMaxWidth(), 292.5);
    EXPECT_DOUBLE_EQ(grid.heightBasedOnMaxHeight(), 200);
    // Centres count from the middle of the grid, row by row from the top left. The first lies at
    // -292.5 / 2 + 10 + 87.5 / 2 = -92.5 across and -200 / 2 + 10 + 87.5 / 2 = -46.25 down. Each
    // step adds a cell and a gutter, 87.5 + 5 = 92.5.
    const std::vector<engine::Point> want{{-92.5, -46.25}, {0, -46.25}, {92.5, -46.25},
                                          {-92.5, 46.25},  {0, 46.25},  {92.5, 46.25}};
    // A wrong count ends the test here, because the loop indexes both lists up to want.size().
    ASSERT_EQ(grid.cellPositions().size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_DOUBLE_EQ(grid.cellPositions()[i].x, want[i].x) << "cell " << i + 1;
        EXPECT_DOUBLE_EQ(grid.cellPositions()[i].y, want[i].y) << "cell " << i + 1;
    }
    EXPECT_EQ(console, std::vector<std::string>{"GRID MANAGER INIT ------------"});
    EXPECT_EQ(lines("[GridManager] Setting cell position to x = -92.5 y = -46.25"), 1);

    // The constructor has already placed the six centres. This call does not clear them, so index
    // 6 is the first centre over again.
    grid.setCellPosition();
    EXPECT_EQ(grid.cellPositions().size(), 12u) << "a second call appends a second set";
    EXPECT_DOUBLE_EQ(grid.cellPositions()[6].x, -92.5);
}

// Each margin counts on its own side: the first centre is shifted by the left margin across and
// by the top margin down, and the right and bottom ones only shrink the cells.
TEST_F(GridManagerTest, UnequalMarginsPlaceTheCentresByTheLeftAndTopOnes) {
    GridManager grid(tree, logger,
                     {.columns = 2,
                      .rows = 2,
                      .width = 200,
                      .height = 100,
                      .outerMargin = {.top = 4, .bottom = 16, .left = 20, .right = 0},
                      .widthToHeightRatio = 2});
    // Cells (200 - 20) / 2 = 90 wide and (100 - 20) / 2 = 40 high; the grid stays 200 x 100.
    EXPECT_DOUBLE_EQ(grid.maxCellWidth(), 90);
    // At ratio 2 the limit for the height is 90 / 2 = 45, so 40 passes unreduced. The width is not
    // cut to 80 either, since above 1 only the height gives way.
    EXPECT_DOUBLE_EQ(grid.maxCellHeight(), 40);
    // x0 = -100 + 20 + 45, y0 = -50 + 4 + 20.
    const std::vector<engine::Point> want = {{-35, -26}, {55, -26}, {-35, 14}, {55, 14}};
    ASSERT_EQ(grid.cellPositions().size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_DOUBLE_EQ(grid.cellPositions()[i].x, want[i].x) << "cell " << i + 1;
        EXPECT_DOUBLE_EQ(grid.cellPositions()[i].y, want[i].y) << "cell " << i + 1;
    }
}

// The options leave out columns, rows and margins, so each grid is a single cell filling the given
// size, and the effect of the ratio can be read from it directly.
TEST_F(GridManagerTest, RatioReducesOnlyOneSide) {
    struct Case {
        double width, height, ratio;
        std::optional<double> fixedWidth, fixedHeight;
        double wantWidth, wantHeight;
    };
    // Above 1 the height is held to width / ratio: 100 / 2 = 50 and 80 / 2 = 40. At 1 and below
    // the width is held to height * ratio: 80 * 0.5 = 40 and 80 * 1 = 80. In the last two rows the
    // fixed sizes first replace the 500: then 100 / 2 = 50 cuts the fixed height 80, and 60 * 1 =
    // 60 cuts the free width.
    const Case cases[] = {
        {100, 80, 2, {}, {}, 100, 50},   // above 1: the height follows the width
        {100, 80, 0.5, {}, {}, 40, 80},  // below 1: the width follows the height
        {100, 80, 1, {}, {}, 80, 80},
        {80, 100, 1, {}, {}, 80, 100},  // at 1 a height is never reduced
        {80, 100, 2, {}, {}, 80, 40},
        {500, 500, 2, 100, 80, 100, 50},  // a fixed size goes through the same step
        {500, 500, 1, {}, 60, 60, 60},
    };
    for (const Case& c : cases) {
        GridManager grid(tree, logger,
                         {.width = c.width,
                          .height = c.height,
                          .widthToHeightRatio = c.ratio,
                          .cellSizeWidth = c.fixedWidth,
                          .cellSizeHeight = c.fixedHeight});
        EXPECT_DOUBLE_EQ(grid.maxCellWidth(), c.wantWidth)
            << c.width << "x" << c.height << " ratio " << c.ratio;
        EXPECT_DOUBLE_EQ(grid.maxCellHeight(), c.wantHeight)
            << c.width << "x" << c.height << " ratio " << c.ratio;
        EXPECT_DOUBLE_EQ(grid.widthBasedOnMaxWidth(), c.wantWidth);
        EXPECT_DOUBLE_EQ(grid.heightBasedOnMaxHeight(), c.wantHeight);
    }
}

TEST_F(GridManagerTest, AddedObjectsGoToTheirCellsAndFitItUntilTheGridIsFull) {
    GridManager grid(tree, logger, example());
    struct Case {
        double width, height, xScale;
        double wantWidth, wantHeight;
    };
    // Cells are 87.5 square. 200 x 100 becomes 87.5 wide and 87.5 / 2 = 43.75 high. With xScale 2
    // the width is set to 87.5 / 2 = 43.75, which shows as 87.5, and the height keeps the unscaled
    // proportion, 43.75 / 2 = 21.875.
    const Case cases[] = {
        {200, 100, 1, 87.5, 43.75},    // wider than a cell: as wide as the cell
        {50, 100, 1, 43.75, 87.5},     // otherwise as high
        {10, 10, 1, 87.5, 87.5},       // small objects grow
        {200, 100, 2, 43.75, 21.875},  // the scale stays; the shown width is the cell's
    };
    std::vector<engine::RectObject*> placed;
    for (const Case& c : cases) {
        auto* r = rect(c.width, c.height);
        r->xScale = c.xScale;
        // An object goes into the next free cell, so the order of the cases is the order of the
        // cells.
        ASSERT_TRUE(grid.add(*r));
        EXPECT_DOUBLE_EQ(r->width, c.wantWidth) << c.width << "x" << c.height;
        EXPECT_DOUBLE_EQ(r->height, c.wantHeight) << c.width << "x" << c.height;
        EXPECT_DOUBLE_EQ(r->xScale, c.xScale);
        placed.push_back(r);
    }
    // Cells fill row by row: the second object is in the middle of the top row and the fourth
    // begins the second row.
    EXPECT_DOUBLE_EQ(placed[1]->x, 0);
    EXPECT_DOUBLE_EQ(placed[3]->x, -92.5);
    EXPECT_DOUBLE_EQ(placed[3]->y, 46.25);
    EXPECT_EQ(lines("[GridManager] GridManager:add"), 4);

    // These two take cells 5 and 6, the last of 3 * 2, so the next one meets a full grid.
    ASSERT_TRUE(grid.add(*rect(10, 10)));
    ASSERT_TRUE(grid.add(*rect(10, 10)));
    auto* seventh = rect(30, 20);
    seventh->x = 7;
    // The refusal has to come before position and size are written. No cell has its centre at x =
    // 7, and a fitted 30 x 20 object would be 87.5 wide, so either change would show.
    EXPECT_FALSE(grid.add(*seventh));
    EXPECT_EQ(grid.cells().size(), 6u);
    EXPECT_DOUBLE_EQ(seventh->x, 7) << "an object the full grid refuses stays where it was";
    EXPECT_DOUBLE_EQ(seventh->width, 30);
}

TEST_F(GridManagerTest, FittingComparesProportionsNotSizes) {
    GridManager grid(tree, logger, {.width = 100, .height = 80, .widthToHeightRatio = 2});  // cells 100 x 50
    // The proportion 150 / 100 = 1.5 is below the cell's 100 / 50 = 2, so the height is fitted to
    // 50 and the width follows as 75. Going by the width alone would give 100 x 66.67, which is
    // higher than the cell.
    auto* wideButTallerThanTheCell = rect(150, 100);
    ASSERT_TRUE(grid.add(*wideButTallerThanTheCell));
    EXPECT_DOUBLE_EQ(wideButTallerThanTheCell->width, 75);
    EXPECT_DOUBLE_EQ(wideButTallerThanTheCell->height, 50);
}

// A removal goes by cell number counted from 1, by object, or without argument for the last one.
// Of the three, the form without argument is the one that also takes the object off the display.
TEST_F(GridManagerTest, RemovalsTakeObjectsOutAndMoveTheRestUp) {
    GridManager grid(tree, logger, example(), [this](const std::string& line) { console.push_back(line); });
    std::vector<engine::RectObject*> r;
    for (int i = 0; i < 4; ++i) {
        r.push_back(rect(10, 10));
        ASSERT_TRUE(grid.add(*r.back()));
    }
    const double w = r[0]->width;

    grid.remove(2);
    // The cells keep their order and close the gap, so the former fourth object leaves (-92.5,
    // 46.25) for the end of the top row.
    EXPECT_EQ(grid.cells(), (std::vector{r[0]->handle(), r[2]->handle(), r[3]->handle()}));
    EXPECT_FALSE(r[1]->isRemoved()) << "a removal by number leaves the object on the display";
    EXPECT_DOUBLE_EQ(r[2]->x, 0) << "the former third object moves into cell 2";
    EXPECT_DOUBLE_EQ(r[3]->x, 92.5) << "the former fourth object moves into cell 3";
    EXPECT_DOUBLE_EQ(r[3]->y, -46.25);
    EXPECT_DOUBLE_EQ(r[3]->width, w) << "sizes are not recomputed";

    grid.remove();
    EXPECT_EQ(grid.cells().size(), 2u);
    EXPECT_TRUE(r[3]->isRemoved()) << "a removal without argument takes the last object off the display";

    // This object left the grid at remove(2), so its handle matches no cell.
    grid.remove(*r[1]);  // no longer placed
    EXPECT_EQ(grid.cells().size(), 2u);
    grid.remove(*r[0]);
    EXPECT_EQ(grid.cells(), std::vector{r[2]->handle()});
    EXPECT_FALSE(r[0]->isRemoved());
    EXPECT_DOUBLE_EQ(r[2]->x, -92.5);

    // By now cell 1 alone is taken, so 5 names no placed object although the layout has six cells.
    grid.remove(5);
    EXPECT_EQ(grid.cells().size(), 1u) << "a cell number off the grid changes nothing";
    grid.remove();
    // The call before took the last object; this one meets an empty grid.
    grid.remove();
    EXPECT_TRUE(grid.cells().empty());
    // Every removal says so on the console, whatever it took out.
    console.erase(console.begin());  // the grid's first line
    // The seven calls are two by number, two by object and three without argument, counting those
    // that changed nothing.
    EXPECT_EQ(console, std::vector<std::string>(7, "GridManager:remove"));
    EXPECT_EQ(lines("GridManager:remove"), 0) << "the console's, not the logger's";
}

TEST_F(GridManagerTest, ObjectsThatGoElsewhereAreNotMovedAgain) {
    GridManager grid(tree, logger, example());
    auto* a = rect(10, 10);
    auto* b = rect(10, 10);
    ASSERT_TRUE(grid.add(*a));
    ASSERT_TRUE(grid.add(*b));
    a->removeSelf();
    tree.collectGarbage();  // a's memory is gone; the grid holds only its handle
    // Taking out b makes the grid look again at what remains, and its first entry is still the
    // handle of a. That handle must be found dead before a position is written, since a plain
    // pointer would lead to freed memory.
    grid.remove(*b);
    EXPECT_EQ(grid.cells().size(), 1u);
    // The dead handle counts as an entry until a removal takes it, even though there is no object
    // left to take off the display.
    grid.remove();
    EXPECT_TRUE(grid.cells().empty());
}

TEST_F(GridManagerTest, GridWithoutRowsOrColumnsHasNoCells) {
    // -1 times -1 is 1, so a capacity taken from the product alone would give the last pair one
    // cell.
    for (auto [columns, rows] : {std::pair{0, 2}, std::pair{3, 0}, std::pair{-1, -1}}) {
        logged.clear();
        GridManager grid(tree, logger, {.columns = columns, .rows = rows, .width = 320, .height = 200});
        EXPECT_EQ(grid.capacity(), 0u);
        EXPECT_TRUE(grid.cellPositions().empty());
        EXPECT_FALSE(grid.add(*rect(10, 10)));
        // The line comes once per grid: the refused add does not repeat it, and logged is cleared
        // in each round.
        EXPECT_EQ(lines("at least one row and one column"), 1) << columns << "x" << rows;
    }
}

TEST_F(GridManagerTest, ObjectWithoutSizeIsPlacedButNotFitted) {
    GridManager grid(tree, logger, example());
    // A width of 0 leaves no proportion to keep. Fitted like a narrow object, the height would
    // grow from 10 to 87.5; instead it stays 10 and only the position is set.
    auto* flat = rect(0, 10);
    ASSERT_TRUE(grid.add(*flat));
    EXPECT_DOUBLE_EQ(flat->width, 0);
    EXPECT_DOUBLE_EQ(flat->height, 10);
    EXPECT_DOUBLE_EQ(flat->x, -92.5);
    EXPECT_EQ(lines("without a size"), 1);
}

}  // namespace
}  // namespace tmpl
