// The older chooser's list item (`MenuItem`): a thumbnail image placed in a scroll view that is
// pressed by a touch ending on it and hands a drag over to the list. A move of more than 5 from
// the touch's start sideways, or more than 50 up or down, gives the touch to the list as a
// beginning touch, so a small sideways move already scrolls and an up-or-down one up to 50 does
// not; an end that still reaches the item selects it. Every phase is consumed.
//
// The module keeps the scroll view given to its latest newItem(), by handle: every item's drag
// goes to that view, whichever view the item lies in. An item is the image itself; the tree owns
// it through the scroll view. Items of a module that has gone ignore their touches, and a drag
// whose view has gone stays with the item. How it fails: an image that does not load makes no
// item (the image loader has said why).
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/core/lifetime.hpp"
#include "engine/engine_fwd.hpp"
#include "engine/scene/scope.hpp"
#include "engine/widgets/scroll_view.hpp"

namespace game {

class MenuItem {
  public:
    static constexpr double kHandOverX = 5;
    static constexpr double kHandOverY = 50;

    struct Desc {
        std::string image;  // a file of the resource tree
        double width = 0, height = 0;
        int id = 0;
        double x = 0, y = 0;
        // "BL": (x, y) is the bottom-left corner, "TL": the top-left corner; else the centre.
        std::string refPoint;
    };
    // What the selection hears: the item's image and its id.
    struct Item {
        engine::ObjectId image;
        int id = 0;
    };
    using Select = std::function<void(const Item& item)>;

    // The engine must outlive the module.
    explicit MenuItem(engine::Engine& engine) : m_engine(engine), m_scope(engine) {}

    // The item, put into the view's content; nothing when its image does not load.
    std::optional<Item> newItem(engine::ScrollView& view, const Desc& desc, Select onSelect);
    // The view the latest newItem() was given, while it is there.
    engine::ScrollView* scrollView() const;

  private:
    bool onTouch(const engine::TouchEvent& event, const Item& item, const Select& onSelect);

    engine::Engine& m_engine;
    engine::ObjectId m_scrollView;
    engine::Scope m_scope;  // the items' touch listeners
};

}  // namespace game
