/*
 * Computes a cell size and a list of cell centres once, then assigns objects to those centres in
 * the order they are added. An object's cell number is its position in m_cells plus one, and the
 * same number selects its centre in m_cellPositions, so taking an entry out moves the later
 * objects up by one cell. The size must be computed before the centres, which are derived from it.
 * Objects are scaled when added; later moves change only their position.
 */
#include "template_levels/grid_manager.hpp"

#include <utility>

namespace tmpl {

using foundation::textOf;

GridManager::GridManager(engine::DisplayTree& tree, foundation::Logger& logger, GridOptions options,
                         Print print)
    : m_tree(tree), m_logger(logger), m_print(std::move(print)), m_options(std::move(options)) {
    // Calling an empty std::function throws, hence the test before each print.
    if (m_print) m_print("GRID MANAGER INIT ------------");
    m_logger.dump(kChannel, "rows ", m_options.rows);
    m_logger.dump(kChannel, "columns ", m_options.columns);
    m_logger.dump(kChannel, "grid width: ", m_options.width);
    m_logger.dump(kChannel, "grid height: ", m_options.height);
    m_logger.dump(kChannel, "width to height ratio: ", m_options.widthToHeightRatio);
    if (!usable()) {
        // Every size below divides by the row and column counts.
        m_logger.warning(kChannel, "A grid needs at least one row and one column; it has no cells",
                         m_options.rows, m_options.columns);
        return;
    }
    // Fixed sizes from the options, when present, replace the division of the box.
    // setCellPosition() reads the sizes stored here, so it comes second.
    setCellSize(m_options.cellSizeWidth, m_options.cellSizeHeight);
    setCellPosition();
}

// Both counts are widened before the multiplication, so the product is not limited to the range of
// int.
size_t GridManager::capacity() const {
    return usable() ? static_cast<size_t>(m_options.columns) * static_cast<size_t>(m_options.rows) : 0;
}

// Changes the sizes only; centres already stored and objects already placed stay as they are.
void GridManager::setCellSize(std::optional<double> fixedWidth, std::optional<double> fixedHeight) {
    if (!usable()) return;
    const auto& outer = m_options.outerMargin;
    const auto& inner = m_options.innerMargin;
    const double verticalOuter = outer.top + outer.bottom;
    // Gutters lie between rows, so 4 rows have 3 of them; the same holds for columns below.
    const double verticalGutters = inner.rowGutter * (m_options.rows - 1);
    const double horizontalOuter = outer.left + outer.right;
    const double horizontalGutters = inner.columnGutter * (m_options.columns - 1);

    // With a box 515 high, 4 rows, margins of 10 and row gutters of 5, this gives (515 - 20 - 15)
    // / 4 = 120. A fixed size skips the division but still passes through the ratio below.
    m_maxCellHeight =
        fixedHeight ? *fixedHeight : (m_options.height - verticalOuter - verticalGutters) / m_options.rows;
    m_maxCellWidth = fixedWidth ? *fixedWidth
                                : (m_options.width - horizontalOuter - horizontalGutters) / m_options.columns;
    m_logger.debug(kChannel, "cell size before the ratio: ", m_maxCellWidth, m_maxCellHeight);

    const double ratio = m_options.widthToHeightRatio;
    // Neither branch enlarges a cell. 100 x 120 becomes 100 x 50 at ratio 2 and 60 x 120 at ratio
    // 0.5, but stays as it is at ratio 1, where only an excess of width would be cut.
    if (ratio > 1) {
        if (m_maxCellWidth / ratio < m_maxCellHeight) m_maxCellHeight = m_maxCellWidth / ratio;
    } else if (m_maxCellHeight * ratio < m_maxCellWidth) {
        m_maxCellWidth = m_maxCellHeight * ratio;
    }

    // Measured again from the final cell size, since the ratio may have left the grid smaller than
    // its box; the centres are laid out around this extent.
    m_widthBasedOnMaxWidth = m_maxCellWidth * m_options.columns + horizontalOuter + horizontalGutters;
    m_heightBasedOnMaxHeight = m_maxCellHeight * m_options.rows + verticalOuter + verticalGutters;
    m_logger.debug(kChannel, "maxCellWidth: ", m_maxCellWidth);
    m_logger.debug(kChannel, "maxCellHeight: ", m_maxCellHeight);
    m_logger.debug(kChannel, "widthBasedOnMaxWidth: ", m_widthBasedOnMaxWidth);
    m_logger.debug(kChannel, "heightBasedOnMaxHeight: ", m_heightBasedOnMaxHeight);
}

void GridManager::setCellPosition() {
    if (!usable()) return;
    const auto& outer = m_options.outerMargin;
    const auto& inner = m_options.innerMargin;
    // Starts at the left edge of a grid centred on 0 and goes in by the margin and half a cell.
    // With 3 cells 100 wide, margins of 10 and gutters of 5 the extent is 330, so x0 = -165 + 10 +
    // 50 = -105 and the centres are -105, 0 and 105.
    const double x0 = -m_widthBasedOnMaxWidth / 2 + outer.left + m_maxCellWidth / 2;
    const double y0 = -m_heightBasedOnMaxHeight / 2 + outer.top + m_maxCellHeight / 2;
    for (int r = 0; r < m_options.rows; ++r) {
        for (int c = 0; c < m_options.columns; ++c) {
            const engine::Point centre{x0 + c * (inner.columnGutter + m_maxCellWidth),
                                       y0 + r * (inner.rowGutter + m_maxCellHeight)};
            m_logger.debug(kChannel,
                           "Setting cell position to x = " + textOf(centre.x) + " y = " + textOf(centre.y));
            // The index is r * columns + c: with 3 columns, r = 1 and c = 2 land at index 5, which
            // is cell 6.
            m_cellPositions.push_back(centre);
        }
    }
}

bool GridManager::add(engine::DisplayObject& object) {
    m_logger.debug(kChannel, "Add " + object.name);
    m_logger.debug(kChannel, "GridManager:add");
    // A handle whose object has left the display still takes up its cell until it is removed from
    // the grid.
    if (m_cells.size() >= capacity()) return false;
    m_cells.push_back(object.handle());
    // After the push the size is the new object's own cell number, counted from 1.
    setPositionForObject(object, m_cells.size());
    setSizeForObject(object);
    return true;
}

void GridManager::remove() {
    if (m_print) m_print("GridManager:remove");
    if (m_cells.empty()) return;
    const engine::ObjectId last = m_cells.back();
    m_cells.pop_back();
    // The object may have left the display already; then only its cell is freed.
    if (auto* object = m_tree.find(last)) object->removeSelf();
    reposition();
}

void GridManager::remove(size_t cellNumber) {
    if (m_print) m_print("GridManager:remove");
    // 0 would wrap around in the subtraction below, and a number past the end would make erase()
    // undefined.
    if (cellNumber < 1 || cellNumber > m_cells.size()) {
        m_logger.warning(kChannel, "No object in cell " + std::to_string(cellNumber) + " to remove");
        return;
    }
    // Later objects move up: taking out cell 2 of 4 turns cells 3 and 4 into 2 and 3.
    m_cells.erase(m_cells.begin() + static_cast<std::ptrdiff_t>(cellNumber - 1));
    reposition();
}

void GridManager::remove(engine::DisplayObject& object) {
    if (m_print) m_print("GridManager:remove");
    for (auto it = m_cells.begin(); it != m_cells.end(); ++it) {
        if (*it == object.handle()) {
            m_cells.erase(it);
            // erase() has invalidated the iterator, so the loop must end here. An object that is
            // not in the grid leaves everything in place.
            reposition();
            return;
        }
    }
}

void GridManager::setPositionForObject(engine::DisplayObject& object, size_t cellNumber) {
    // Checked against the centres, not the placed objects, so an object that was never added can
    // be positioned too.
    if (cellNumber < 1 || cellNumber > m_cellPositions.size()) {
        m_logger.warning(kChannel, "The grid has no cell " + std::to_string(cellNumber));
        return;
    }
    const engine::Point& centre = m_cellPositions[cellNumber - 1];
    object.x = centre.x;
    object.y = centre.y;
}

void GridManager::setSizeForObject(engine::DisplayObject& object) {
    if (object.width <= 0 || object.height <= 0 || object.xScale == 0 || object.yScale == 0) {
        // A factor would divide by nothing and make the object infinite.
        m_logger.warning(kChannel, "Can not fit an object without a size into a cell: " + object.name);
        return;
    }
    double factor;
    // The wider shape is limited by the cell's width, any other by its height. An object 400 x 100
    // at scale 0.5 in a cell 100 x 50 gets the factor 100 / (400 * 0.5) = 0.5, becomes 200 x 50
    // and shows as 100 x 25.
    if (object.width / object.height > m_maxCellWidth / m_maxCellHeight)
        factor = m_maxCellWidth / (object.width * object.xScale);
    else
        factor = m_maxCellHeight / (object.height * object.yScale);
    // One factor for both sides keeps the proportions. The scale is part of the divisor because it
    // still applies to the new size.
    object.width *= factor;
    object.height *= factor;
}

void GridManager::reposition() {
    for (size_t i = 0; i < m_cells.size(); ++i) {
        // An object that has gone is skipped but keeps its number, so its cell stays empty and the
        // others do not close up.
        if (auto* object = m_tree.find(m_cells[i])) setPositionForObject(*object, i + 1);
    }
}

}  // namespace tmpl
