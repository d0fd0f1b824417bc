/*
 * Lays the thumbnails of all packs out in two rows on a sideways list and takes them away again.
 * create() computes the row widths, makes the scroll view and has MenuItem place each thumbnail in
 * it. Only handles are kept, so remove() and the position methods look their objects up first and
 * cope with ones that have already gone.
 */
#include "game/widgets/page_view.hpp"

#include "engine/engine.hpp"

namespace game {

PageView::~PageView() {
    remove();
}

engine::ScrollView* PageView::scrollView() const {
    return m_parts.engine.display().find<engine::ScrollView>(m_scrollView);
}

void PageView::create(engine::Group& group, MenuItem::Select onSelect) {
    // There is room for one view handle only: without this, a second build would overwrite it and
    // the earlier list would stay in the tree with nobody to remove it.
    remove();
    const auto& content = m_parts.content;
    const auto& icon = content.iconImage;
    const double h = m_parts.screen.h;
    const int numPacks = static_cast<int>(content.packs.size());
    // The halves round in favour of the top row: 7 packs give 4 above and 3 below, and a single
    // pack leaves the bottom row empty.
    const int topCount = (numPacks + 1) / 2, bottomCount = numPacks / 2;
    const double step = icon.width + kItemGap;
    // There is one gap fewer than items, and an empty row is 0 wide, not minus one gap. With icons
    // 100 wide, 4 items take 460 and 3 take 340.
    auto widthOf = [&](int count) { return count > 0 ? count * icon.width + (count - 1) * kItemGap : 0.0; };
    const double topWidth = widthOf(topCount), bottomWidth = widthOf(bottomCount);
    // Half the difference centres the bottom row: with widths 460 and 340 it starts at 50 + 60 =
    // 110.
    const double topStart = kMargin, bottomStart = kMargin + (topWidth - bottomWidth) / 2;

    // The scroll width is the top row; the content's own extent already holds the margin before
    // it, so the space after it is that margin once more.
    auto* view = engine::newScrollView(&group, m_parts.engine,
                                       {.left = 0,
                                        .top = 0,
                                        .width = m_parts.screen.w,
                                        .height = h,
                                        .verticalScrollDisabled = true,
                                        .hideBackground = true,
                                        .hideScrollBar = true,
                                        .rightPadding = kMargin});
    view->name = "pageView";
    m_scrollView = view->handle();

    std::vector<MenuItem::Item> bottom;
    for (int i = 1; i <= numPacks; ++i) {
        const bool top = i % 2 == 1;
        // Both packs of a pair get the same position: 5 and 6 both give 3, two steps from the
        // start of their row.
        const int j = (i + 1) / 2;  // the position in its row, from 1
        const auto& pack = content.packs[static_cast<size_t>(i - 1)];
        // The corner anchors make y the rows' facing edges: on a screen 768 high the top row ends
        // at 374 and the bottom row begins at 394. The id is the pack's number from 1.
        const MenuItem::Desc desc{.image = "Resource/" + pack.folder + "/" + icon.name,
                                  .width = static_cast<double>(icon.width),
                                  .height = static_cast<double>(icon.height),
                                  .id = i,
                                  .x = (top ? topStart : bottomStart) + step * (j - 1),
                                  .y = top ? h / 2 - kRowGap / 2 : h / 2 + kRowGap / 2,
                                  .refPoint = top ? "BL" : "TL"};
        auto item = m_parts.menuItem.newItem(*view, desc, onSelect);
        // Positions come from i, so a thumbnail left out keeps its place empty and the later ones
        // do not close up. An index into items() is therefore not a pack number; use the item's
        // id.
        if (!item) continue;
        (top ? m_items : bottom).push_back(*item);
    }
    // Collecting the bottom row apart gives the order items() promises: five packs come out as 1,
    // 3, 5, 2, 4.
    m_items.insert(m_items.end(), bottom.begin(), bottom.end());
}

void PageView::remove() {
    auto& tree = m_parts.engine.display();
    for (const auto& item : m_items)
        if (auto* image = tree.find(item.image)) image->removeSelf();
    m_items.clear();
    if (auto* view = scrollView()) view->removeSelf();
    // With the handle and the items cleared, another remove(), such as the destructor's, finds
    // nothing to do.
    m_scrollView = {};
}

std::optional<engine::Point> PageView::getContentPosition() const {
    if (auto* view = scrollView()) return view->contentPosition();
    m_parts.logger.warning(kChannel, "no list to ask for its position (not built, or gone)");
    return std::nullopt;
}

void PageView::setContentPosition(double x, double y) {
    if (auto* view = scrollView()) {
        view->scrollToPosition(x, y, 0);
        return;
    }
    m_parts.logger.warning(kChannel, "no list to scroll (not built, or gone)");
}

}  // namespace game
