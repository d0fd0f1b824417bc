// The touch rule of an item on a scrolling list (a chooser thumbnail, a house-ad tile, a
// more-games tile): the item takes no touch focus; once the finger is more than 10 units from
// where the touch began, in x or in y, the touch is handed to the list, which follows it from
// there as if it had begun on the list; an "ended" that was never handed over presses the
// item. Every phase counts as consumed.
//
// A plain value a screen keeps for one build next to its list; the list must outlive the
// calls. Nothing here fails.
#pragma once

#include <cmath>
#include <cstdint>
#include <set>

#include "engine/input/events.hpp"
#include "engine/widgets/scroll_view.hpp"

namespace game {

class ListItemTouches {
  public:
    static constexpr double kHandOverDistance = 10;

    // One phase of a touch on an item; press runs for an "ended" the list did not take.
    template <class Press>
    bool onTouch(const engine::TouchEvent& e, engine::ScrollView& list, Press&& press) {
        switch (e.phase) {
            case engine::TouchPhase::Began:
                m_handedOver.erase(e.id);
                break;
            case engine::TouchPhase::Moved:
                if (m_handedOver.contains(e.id)) break;
                if (std::abs(e.x - e.xStart) > kHandOverDistance ||
                    std::abs(e.y - e.yStart) > kHandOverDistance) {
                    m_handedOver.insert(e.id);
                    list.takeFocus(e);
                }
                break;
            case engine::TouchPhase::Ended:
                if (m_handedOver.erase(e.id) == 0) press();
                break;
            case engine::TouchPhase::Cancelled:
                m_handedOver.erase(e.id);
                break;
        }
        return true;
    }

  private:
    // Touches handed to the list: their later phases no longer press the item.
    std::set<int64_t> m_handedOver;
};

}  // namespace game
