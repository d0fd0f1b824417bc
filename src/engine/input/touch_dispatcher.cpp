/*
 * Turns raw touch phases into calls on display object listeners, keeping one TouchState per finger
 * from its first phase to its last. dispatch() decides at the start whether a touch is ignored,
 * tells the observers, then delivers to the focused object or down the hit list, and falls back to
 * the runtime listeners. Hit lists hold handles instead of pointers, and each is looked up again
 * just before use because a listener may have removed the object.
 */
#include "engine/input/touch_dispatcher.hpp"

#include <cmath>

namespace engine {

TouchDispatcher::TouchDispatcher(DisplayTree& tree) : m_tree(tree) {
    // Only the focus is cleared when an object is removed; the touch's entry and its exclusive
    // flag stay, so the finger still blocks others until it lifts.
    m_removalHook = m_tree.onRemoved([this](DisplayObject& obj) {
        for (auto& [id, state] : m_touches)
            if (state.focus == obj.handle()) state.focus = {};
        m_exclusive.erase(obj.handle());
    });
}

bool TouchDispatcher::collect(DisplayObject& obj, Point point, const Affine& parent,
                              std::vector<ObjectId>& out) const {
    if (obj.isRemoved()) return false;
    bool shown = obj.isVisible && obj.alpha > 0;
    if (!shown && !obj.isHitTestable) return false;
    // The parent's transform comes down the walk, so each object costs one product, not a
    // walk back to the stage.
    Affine t = parent * obj.localTransform();
    if (obj.isContainer()) {
        // A transform with determinant 0 has no inverse, so the point cannot be brought into local
        // coordinates and nothing is hit.
        if (const auto& clip = obj.childClip()) {
            // A touch outside the clip reaches none of the children.
            if (t.determinant() == 0 || !clip->contains(t.inverse().apply(point))) return false;
        }
        bool any = false;
        // Children are visited from last to first, which puts the topmost hits at the front of the
        // list.
        for (size_t i = obj.childCount(); i-- > 0;)
            if (collect(*obj.childAt(i), point, t, out)) any = true;
        if (any) out.push_back(obj.handle());
        return any;
    }
    if (t.determinant() == 0) return false;
    if (!obj.hitsLocal(t.inverse().apply(point))) return false;
    out.push_back(obj.handle());
    return true;
}

std::vector<ObjectId> TouchDispatcher::hitList(Point point) const {
    std::vector<ObjectId> out;
    collect(m_tree.stage(), point, Affine{}, out);
    return out;
}

void TouchDispatcher::setFocus(DisplayObject* object, int64_t touchId) {
    auto it = m_touches.find(touchId);
    if (it == m_touches.end()) {
        if (!object) return;
        it = m_touches.emplace(touchId, TouchState{}).first;
    }
    // Focus lives in the touch's entry, so a Began with the same id, which replaces the entry,
    // also drops the focus.
    it->second.focus = object ? object->handle() : ObjectId{};
}

DisplayObject* TouchDispatcher::focus(int64_t touchId) const {
    auto it = m_touches.find(touchId);
    return it == m_touches.end() ? nullptr : m_tree.find(it->second.focus);
}

void TouchDispatcher::setExclusiveTouch(DisplayObject& object, bool exclusive) {
    if (object.isRemoved()) return;
    if (exclusive)
        m_exclusive.insert(object.handle());
    else
        m_exclusive.erase(object.handle());
}

bool TouchDispatcher::touchesExclusive(const std::vector<ObjectId>& hits) const {
    for (ObjectId h : hits)
        if (m_exclusive.contains(h)) return true;
    return false;
}

bool TouchDispatcher::anotherTouchDown(int64_t id, bool exclusiveOnly) const {
    for (const auto& [other, state] : m_touches)
        if (other != id && !state.ignored && (!exclusiveOnly || state.exclusive)) return true;
    return false;
}

void TouchDispatcher::dispatch(TouchPhase phase, Point point, int64_t id, double timeMs) {
    auto it = m_touches.find(id);
    // A phase for an unknown id also starts a touch, with that point as its start, so a finger
    // first heard of as Moved is still delivered.
    if (phase == TouchPhase::Began || it == m_touches.end()) {
        TouchState fresh{point, {}};
        fresh.exclusive = !m_exclusive.empty() && touchesExclusive(hitList(point));
        // The first finger holds: nothing begins beside an exclusive touch (even one whose
        // object has gone since), and an exclusive touch does not begin beside another one.
        fresh.ignored = anotherTouchDown(id, !fresh.exclusive);
        it = m_touches.insert_or_assign(id, fresh).first;
    }
    if (it->second.ignored) {
        if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) m_touches.erase(it);
        return;
    }
    Point startContent = it->second.start;
    Point local = m_tree.stage().contentToLocal(point);
    Point startLocal = m_tree.stage().contentToLocal(startContent);
    TouchEvent ev{phase, local.x, local.y, startLocal.x, startLocal.y, id, timeMs, nullptr};
    m_observers.walk([&ev](TouchObserver& fn) {
        fn(ev);
        return false;
    });

    auto send = [&ev](DisplayObject& obj) {
        ev.target = &obj;
        // An object removed by one of its own listeners hears nothing more.
        return obj.touchListeners().walk([&](TouchListener& fn) { return !obj.isRemoved() && fn(ev); });
    };

    bool consumed = false;
    // A focused touch counts as consumed whatever its listeners return, so it reaches neither the
    // objects below nor the runtime listeners.
    if (DisplayObject* f = m_tree.find(it->second.focus)) {
        send(*f);
        consumed = true;
    } else {
        for (ObjectId h : hitList(point)) {
            DisplayObject* obj = m_tree.find(h);
            if (!obj || obj->isRemoved() || !obj->hasTouchListeners()) continue;
            if (send(*obj)) {
                consumed = true;
                break;
            }
        }
    }
    if (!consumed) {
        ev.target = nullptr;
        m_runtimeTouch.walk([&ev](TouchListener& fn) { return fn(ev); });
    }

    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
        // Erased by id because a listener calling setFocus() may have added an entry, and a rehash
        // invalidates iterators.
        m_touches.erase(id);
        // Only the start and end points count, not the path between. From (100, 100) to (106, 108)
        // is exactly 10 units and still taps.
        if (phase == TouchPhase::Ended &&
            std::hypot(point.x - startContent.x, point.y - startContent.y) <= kTapRadius)
            sendTap(point, local);
    }
}

void TouchDispatcher::sendTap(Point point, Point local) {
    TapEvent ev{local.x, local.y, 1, nullptr};
    // A fresh hit list, since listeners of the Ended phase may have moved or removed objects.
    // Focus plays no part in where a tap goes.
    for (ObjectId h : hitList(point)) {
        DisplayObject* obj = m_tree.find(h);
        if (!obj || obj->isRemoved() || !obj->hasTapListeners()) continue;
        ev.target = obj;
        if (obj->tapListeners().walk([&](TapListener& fn) { return !obj->isRemoved() && fn(ev); })) return;
    }
    ev.target = nullptr;
    m_runtimeTap.walk([&ev](TapListener& fn) { return fn(ev); });
}

}  // namespace engine
