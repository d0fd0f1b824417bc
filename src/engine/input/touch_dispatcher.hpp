// Delivers touches to display objects. A touch goes first to the topmost object under the
// finger, then down through the objects below until a listener returns true. Objects that are
// invisible or fully transparent get nothing unless hit-testable. A finger that slides onto an
// object sends it "moved" (never "began"). An object that holds a touch's focus gets every
// later phase of that touch, wherever the finger is; focus ends with the touch. A touch that
// ends near where it began also sends a tap. Touches nothing consumed go to the runtime
// listeners. The hit list is taken before any listener runs, so listeners may remove objects.
// Observers hear every touch before it is delivered, wherever it lands and whoever consumes it
// (what lasts while a finger is down must hear that finger lift anywhere); they cannot consume.
//
// One touch at a time where it matters: a touch that begins on an object marked with
// setExclusiveTouch (or on anything it holds) is delivered only when no other touch is down,
// and while it is down every touch that begins is ignored, all its phases, until it ends. The
// first finger holds, so two keys of a gate can never be pressed at once. Observers do not hear
// an ignored touch either: it never began for anyone.
#pragma once

#include <unordered_map>
#include <unordered_set>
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

    // Touches on the object or its children go one at a time (see the header comment); the
    // mark goes with the object.
    void setExclusiveTouch(DisplayObject& object, bool exclusive = true);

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
        bool exclusive = false;  // began on an exclusive object
        bool ignored = false;    // began while an exclusive touch was down, or beside another
    };
    // Whether a touch beginning with these hits must be ignored, and whether it is exclusive.
    bool touchesExclusive(const std::vector<ObjectId>& hits) const;
    bool anotherTouchDown(int64_t id, bool exclusiveOnly) const;
    bool collect(DisplayObject& obj, Point point, const Affine& parent, std::vector<ObjectId>& out) const;
    void sendTap(Point point, Point local);

    DisplayTree& m_tree;
    std::unordered_map<int64_t, TouchState> m_touches;
    std::unordered_set<ObjectId> m_exclusive;
    ListenerList<TouchListener> m_runtimeTouch;
    ListenerList<TapListener> m_runtimeTap;
    ListenerList<TouchObserver> m_observers;
    Subscription m_removalHook;
};

}  // namespace engine
