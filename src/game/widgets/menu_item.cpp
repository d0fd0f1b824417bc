/*
 * Places thumbnails in a scroll view and splits their touches between selecting and scrolling.
 * newItem() builds the image and gives it a listener that carries its own item and callback;
 * onTouch() then passes a long drag to the list, or lets the shared press rule decide on the
 * selection. The view is kept as a handle and looked up at each use.
 */
#include "game/widgets/menu_item.hpp"

#include <cmath>

#include "engine/display/image_object.hpp"
#include "engine/engine.hpp"
#include "engine/input/press_rule.hpp"

namespace game {

std::optional<MenuItem::Item> MenuItem::newItem(engine::ScrollView& view, const Desc& desc, Select onSelect) {
    // Set before the image is tried, so this view becomes the target of every item's drag even
    // when no item comes of it.
    m_scrollView = view.handle();
    auto* image = m_engine.display().newImage(
        &view.content(),
        {.file = desc.image, .width = desc.width, .height = desc.height, .x = desc.x, .y = desc.y});
    if (!image) return std::nullopt;
    if (desc.refPoint == "BL") {
        image->anchorX = 0;
        image->anchorY = 1;
    } else if (desc.refPoint == "TL") {
        image->anchorX = 0;
        image->anchorY = 0;
    }
    const Item item{image->handle(), desc.id};
    // Gone with the module, so the touch then reaches the list below.
    m_scope.listen(*image, [this, item, onSelect = std::move(onSelect)](const engine::TouchEvent& e) {
        return onTouch(e, item, onSelect);
    });
    return item;
}

engine::ScrollView* MenuItem::scrollView() const {
    return m_engine.display().find<engine::ScrollView>(m_scrollView);
}

bool MenuItem::onTouch(const engine::TouchEvent& event, const Item& item, const Select& onSelect) {
    if (event.phase == engine::TouchPhase::Moved) {
        // Measured from the touch's start, not from the last event, so slow drags add up: 3
        // sideways and then 3 more make 6, which is over 5.
        if (std::abs(event.x - event.xStart) > kHandOverX || std::abs(event.y - event.yStart) > kHandOverY) {
            if (auto* view = scrollView()) view->takeFocus(event);
        }
        return true;
    }
    // The state starts new with each event; nothing is carried over from an earlier phase.
    engine::PressState state;
    const engine::PressStep step = engine::pressStep(event, state, {.focus = false});
    if (step.pressed && onSelect) onSelect(item);
    return step.taken;
}

}  // namespace game
