// The older chooser widget (`PageView`): the thumbnails of all packs at their own size (the
// thumbnail descriptor, not scaled to the screen) in two rows on a list that scrolls sideways,
// each thumbnail an item of MenuItem. Packs go in pairs, the first of a pair to the top row and
// the second to the bottom row, which is centred under the top row; the rows stand 20 apart
// around the screen's horizontal middle, 50 from the list's left edge, items 20 apart. With an
// odd number of packs the last one stands alone at the end of the top row. The list scrolls
// from that margin to the same margin after the top row's last item.
//
// The page view owns what create() built (a scroll view put into the caller's group, and its
// items), by handle: remove(), a second create() or the page view's end take it away, and what
// the caller's group took with it is simply gone. How it fails: a thumbnail that does not load
// is left out (the image loader has said why); asking for the position before create() answers
// nothing with one line.
#pragma once

#include <optional>
#include <vector>

#include "engine/core/geometry.hpp"
#include "engine/engine_fwd.hpp"
#include "engine/widgets/scroll_view.hpp"
#include "foundation/config/screen_metrics.hpp"
#include "foundation/log/logger.hpp"
#include "game/content/content_tables.hpp"
#include "game/widgets/menu_item.hpp"

namespace game {

// What the page view reads; all must outlive it.
struct PageViewParts {
    engine::Engine& engine;
    const foundation::ScreenMetrics& screen;
    const ContentTables& content;
    MenuItem& menuItem;
    foundation::Logger& logger;
};

class PageView {
  public:
    static constexpr const char* kChannel = "PageView";
    static constexpr double kItemGap = 20;
    static constexpr double kRowGap = 20;
    static constexpr double kMargin = 50;

    explicit PageView(PageViewParts parts) : m_parts(parts) {}
    ~PageView();
    PageView(const PageView&) = delete;
    PageView& operator=(const PageView&) = delete;

    // Builds the list into group; onSelect hears the tapped item. An earlier build goes first.
    void create(engine::Group& group, MenuItem::Select onSelect);
    // Takes the build away; nothing when there is none.
    void remove();
    // The list's content position; nothing before create().
    std::optional<engine::Point> getContentPosition() const;
    // Scrolls the list there at once; only after create().
    void setContentPosition(double x, double y);

    // The items, top row first, then the bottom row.
    const std::vector<MenuItem::Item>& items() const { return m_items; }
    engine::ScrollView* scrollView() const;

  private:
    PageViewParts m_parts;
    engine::ObjectId m_scrollView;
    std::vector<MenuItem::Item> m_items;
};

}  // namespace game
