// Delivers touches to display objects. A touch goes first to the topmost object under the
// finger, then down through the objects below until a listener returns true. Objects that are
// invisible or fully transparent get nothing unless hit-testable. A finger that slides onto an
// object sends it "moved" (never "began"). An object that holds a touch's focus gets every
// later phase of that touch, wherever the finger is; focus ends with the touch. A touch that
// ends near where it began also sends a tap. Touches nothing consumed go to the runtime
// listeners. The hit list is taken before any listener runs, so listeners may remove objects.
// Observers hear every touch before it is delivered, wherever it lands and whoever consumes it
// (what lasts while a finger is down must hear that finger lift anywhere); they cannot consume.
#pragma once

#include <unordered_map>
#include <vector>

#include "engine/display/display_tree.hpp"
#include "engine/input/events.hpp"

namespace engine {

using TouchObserver = std::function<void(const TouchEvent&)>;

class TouchDispatcher {
  public:
    explicit TouchDispatcher(DisplayTree& tree);

    // point is in screen content coordinates (before the stage's own offset).
    void dispatch(TouchPhase phase, Point point, int64_t id, double timeMs);

    // Null clears the focus of that touch.
    void setFocus(DisplayObject* object, int64_t touchId);
    DisplayObject* focus(int64_t touchId) const;

    ListenerList<TouchListener>& runtimeTouch() { return m_runtimeTouch; }
    ListenerList<TapListener>& runtimeTap() { return m_runtimeTap; }
    ListenerList<TouchObserver>& observers() { return m_observers; }

    // Objects under the point, topmost first; a group follows the children of it that were hit.
    std::vector<ObjectId> hitList(Point point) const;

    static constexpr double kTapRadius = 10;  // content units

  private:
    struct TouchState {
        Point start;
        ObjectId focus;
    };
    bool collect(DisplayObject& obj, Point point, const Affine& parent, std::vector<ObjectId>& out) const;
    void sendTap(Point point, Point local);

    DisplayTree& m_tree;
    std::unordered_map<int64_t, TouchState> m_touches;
    ListenerList<TouchListener> m_runtimeTouch;
    ListenerList<TapListener> m_runtimeTap;
    ListenerList<TouchObserver> m_observers;
    Subscription m_removalHook;
};

}  // namespace engine
