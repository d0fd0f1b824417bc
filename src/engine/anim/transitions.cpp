/*
 * Moves numeric properties of display objects from start to end values, one step per update. A new
 * animation goes into the slot map, the creation-order list and the per-target index together.
 * Cancelling or finishing only marks it done; the sweep at the end of update takes it out of all
 * three, so no list shrinks while it is being walked. Completions run between the walk and that
 * sweep.
 */
#include "engine/anim/transitions.hpp"

#include <algorithm>

namespace engine {

Transitions::Transitions(DisplayTree& tree) : m_tree(tree) {
    m_removalHook = m_tree.onRemoved([this](DisplayObject& obj) { cancel(obj); });
}

Transitions::~Transitions() = default;

// The default case stands for Height, so p must be a valid Prop below PropCount.
double& Transitions::prop(DisplayObject& o, int p) {
    switch (p) {
        case X:
            return o.x;
        case Y:
            return o.y;
        case Alpha:
            return o.alpha;
        case XScale:
            return o.xScale;
        case YScale:
            return o.yScale;
        case Rotation:
            return o.rotation;
        case Width:
            return o.width;
        default:
            return o.height;
    }
}

TweenId Transitions::to(DisplayObject& target, TransitionDef def, double nowMs) {
    Anim a;
    a.target = target.handle();
    // The pointers must stay in the order of enum Prop, because p indexes this table as well as
    // to, from and active.
    const std::optional<double>* values[PropCount] = {&def.x,      &def.y,        &def.alpha, &def.xScale,
                                                      &def.yScale, &def.rotation, &def.width, &def.height};
    for (int p = 0; p < PropCount; ++p)
        if (values[p]->has_value()) {
            a.active[p] = true;
            a.to[p] = **values[p];
        }
    // Only now may def be moved: the table above points into it.
    a.def = std::move(def);
    a.createdMs = nowMs;
    TweenId id = m_anims.insert(std::move(a));
    // The id exists only once the slot is taken, so it is written back for update to collect
    // finished animations by.
    m_anims.find(id)->id = id;
    m_order.push_back(id);
    m_byTarget[target.handle()].push_back(id);
    ++m_active;
    return id;
}

TweenId Transitions::from(DisplayObject& target, TransitionDef def, double nowMs) {
    // Set the object to the given values now; animate back to where it was.
    TransitionDef back = def;
    // Points into the copy, whose values are swapped with the object's. An object at x = 100 given
    // x = 0 jumps to 0 at once and back.x becomes 100. It stays there through any delay, and since
    // start values are read at the start, a move made meanwhile becomes the new starting point.
    std::optional<double>* values[PropCount] = {&back.x,      &back.y,        &back.alpha, &back.xScale,
                                                &back.yScale, &back.rotation, &back.width, &back.height};
    for (int p = 0; p < PropCount; ++p)
        if (values[p]->has_value()) {
            double current = prop(target, p);
            prop(target, p) = **values[p];
            *values[p] = current;
        }
    return to(target, std::move(back), nowMs);
}

namespace {
// Lowers the count only on the first call, so cancelling an animation that is already done cannot
// count it twice.
void finish(bool& done, size_t& active) {
    if (!done) --active;
    done = true;
}
}  // namespace

// Also marks an animation that has finished but is not yet swept, which is how one completion
// keeps another in the same frame from running.
void Transitions::cancel(TweenId id) {
    if (Anim* a = m_anims.find(id)) {
        finish(a->done, m_active);
        a->cancelled = true;
    }
}

void Transitions::cancel(DisplayObject& target) {
    auto it = m_byTarget.find(target.handle());
    if (it == m_byTarget.end()) return;
    // Cancelling by id leaves m_byTarget alone, so this list stays valid during the loop.
    for (TweenId id : it->second) cancel(id);
}

void Transitions::cancelTag(const std::string& tag) {
    // An empty tag is the default, so without this check it would cancel the untagged animations.
    if (tag.empty()) return;
    for (TweenId id : m_order)
        if (Anim* a = m_anims.find(id); a && a->def.tag == tag) cancel(id);
}

size_t Transitions::activeCount() const {
    return m_active;
}

bool Transitions::isActive(TweenId id) const {
    const Anim* a = m_anims.find(id);
    return a && !a->done;
}

// Clears the target index and the slot but not m_order; the sweep in update, its caller, removes
// that entry.
void Transitions::drop(TweenId id) {
    Anim* a = m_anims.find(id);
    if (!a) return;
    auto it = m_byTarget.find(a->target);
    if (it != m_byTarget.end()) {
        std::erase(it->second, id);
        if (it->second.empty()) m_byTarget.erase(it);
    }
    m_anims.erase(id);
}

void Transitions::update(double nowMs) {
    std::vector<TweenId> finished;
    // Animations added during this walk (by completions) start on a later frame.
    size_t count = m_order.size();
    for (size_t i = 0; i < count; ++i) {
        Anim* found = m_anims.find(m_order[i]);
        if (!found || found->done) continue;
        Anim& a = *found;
        DisplayObject* obj = m_tree.find(a.target);
        if (!obj) {
            finish(a.done, m_active);
            continue;
        }
        if (!a.started) {
            // Never in the frame that made it, and not before its delay has passed.
            if (nowMs <= a.createdMs || nowMs < a.createdMs + a.def.delay) continue;
            a.started = true;
            // Time counts from this frame, not from the end of the delay. Made at 0 with a delay
            // of 100 and first seen past it at 112, an animation of 500 ms is at t = 0 now and at
            // t = 0.5 in a frame at 362.
            a.startMs = nowMs;
            for (int p = 0; p < PropCount; ++p)
                if (a.active[p]) a.from[p] = prop(*obj, p);
        }
        // No time (0, less, or NaN) puts the object at its end values at once.
        double t = !(a.def.time > 0) ? 1 : std::clamp((nowMs - a.startMs) / a.def.time, 0.0, 1.0);
        // The last step uses 1 whatever the curve returns, so a custom easing still ends at the
        // target value.
        double e = t >= 1 ? 1 : a.def.easing(t);
        for (int p = 0; p < PropCount; ++p)
            if (a.active[p]) prop(*obj, p) = a.from[p] + (a.to[p] - a.from[p]) * e;
        if (t >= 1) {
            // Marked done before its completion runs, so isActive already answers false inside the
            // callback.
            finish(a.done, m_active);
            if (a.def.onComplete) finished.push_back(a.id);
        }
    }
    // Completions run one after another: one that cancels another finished animation, or
    // removes its object, keeps that one from completing. The finished stay listed until then.
    for (TweenId id : finished) {
        Anim* a = m_anims.find(id);
        if (!a || a->cancelled) continue;
        std::function<void()> fn = a->def.onComplete;  // a completion may add animations
        fn();
    }
    // Animations added by completions are not done and stay listed; those cancelled since the last
    // frame leave here too.
    std::erase_if(m_order, [&](TweenId id) {
        Anim* a = m_anims.find(id);
        if (a && !a->done) return false;
        drop(id);
        return true;
    });
}

}  // namespace engine
