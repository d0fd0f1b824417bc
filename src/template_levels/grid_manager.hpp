// GridManager: lays display objects out in the cells of a grid. Given a box, rows and columns,
// outer margins and gutters, it works out one cell size (held to a width-to-height ratio), the
// centre of every cell relative to the grid's centre, and then places objects one after another,
// each moved to its cell's centre and scaled to fit it. Log channel "GridManager".
//
// The grid holds placed objects by handle, not by pointer: an object removed from the display by
// someone else simply stops being moved. It owns none of them; remove() without argument is the
// one call that takes an object off the display. Cell numbers count from 1, row by row.
// A grid of fewer than one row or column is said once and has no cells, so add() answers false;
// an object without a size is not fitted (one line); a cell number off the grid changes nothing.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/geometry.hpp"
#include "engine/core/handle.hpp"
#include "engine/display/display_tree.hpp"
#include "foundation/log/logger.hpp"

namespace tmpl {

struct GridOuterMargin {
    double top = 0, bottom = 0, left = 0, right = 0;
};

struct GridInnerMargin {
    double rowGutter = 0;     // between rows
    double columnGutter = 0;  // between columns
};

struct GridOptions {
    int columns = 1, rows = 1;
    double width = 0, height = 0;  // the box, in content units
    GridInnerMargin innerMargin;
    GridOuterMargin outerMargin;
    double widthToHeightRatio = 1;  // wanted cell width / cell height
    std::optional<double> cellSizeWidth, cellSizeHeight;
};

class GridManager {
  public:
    static constexpr const char* kChannel = "GridManager";
    using Print = std::function<void(const std::string& line)>;

    // Computes the cell size and the cell centres. The tree must outlive the grid; print takes
    // the console lines of creation and of every removal (empty: none).
    GridManager(engine::DisplayTree& tree, foundation::Logger& logger, GridOptions options, Print print = {});

    // The cell size from the box, or from the fixed sizes given, then held to the ratio: above 1
    // only the height is reduced, at or below 1 only the width.
    void setCellSize(std::optional<double> fixedWidth = std::nullopt,
                     std::optional<double> fixedHeight = std::nullopt);
    // Appends the centres of every cell, row by row; a second call appends a second set.
    void setCellPosition();

    // Places the object in the next cell and fits it; false (and the object untouched) when
    // the grid is full.
    bool add(engine::DisplayObject& object);
    // Takes the last placed object out of the grid and off the display.
    void remove();
    // Takes the object in cell n out of the grid; it stays on the display.
    void remove(size_t cellNumber);
    // Takes that object out of the grid, when it is placed; it stays on the display.
    void remove(engine::DisplayObject& object);

    // Moves the object's x and y to the centre of cell n.
    void setPositionForObject(engine::DisplayObject& object, size_t cellNumber);
    // Scales width and height (not xScale / yScale) so that the object shows as wide as a cell
    // when it is relatively wider than one, else as high, keeping its proportions.
    void setSizeForObject(engine::DisplayObject& object);

    const GridOptions& options() const { return m_options; }
    size_t capacity() const;
    double maxCellWidth() const { return m_maxCellWidth; }
    double maxCellHeight() const { return m_maxCellHeight; }
    double widthBasedOnMaxWidth() const { return m_widthBasedOnMaxWidth; }
    double heightBasedOnMaxHeight() const { return m_heightBasedOnMaxHeight; }
    const std::vector<engine::Point>& cellPositions() const { return m_cellPositions; }
    // The placed objects by cell; a handle whose object has gone finds nothing in the tree.
    const std::vector<engine::ObjectId>& cells() const { return m_cells; }

  private:
    bool usable() const { return m_options.columns >= 1 && m_options.rows >= 1; }
    // Moves every placed object to the cell of its position.
    void reposition();

    engine::DisplayTree& m_tree;
    foundation::Logger& m_logger;
    Print m_print;
    GridOptions m_options;
    double m_maxCellWidth = 0, m_maxCellHeight = 0;
    double m_widthBasedOnMaxWidth = 0, m_heightBasedOnMaxHeight = 0;
    std::vector<engine::Point> m_cellPositions;
    std::vector<engine::ObjectId> m_cells;
};

}  // namespace tmpl
