#include "engine/anim/transitions.hpp"

#include <algorithm>

namespace engine {

Transitions::Transitions(DisplayTree& tree) : m_tree(tree) {
    m_removalHook = m_tree.onRemoved([this](DisplayObject& obj) { cancel(obj); });
}

Transitions::~Transitions() { m_tree.offRemoved(m_removalHook); }

double& Transitions::prop(DisplayObject& o, int p) {
    switch (p) {
        case X: return o.x;
        case Y: return o.y;
        case Alpha: return o.alpha;
        case XScale: return o.xScale;
        case YScale: return o.yScale;
        case Rotation: return o.rotation;
        case Width: return o.width;
        default: return o.height;
    }
}

Handle Transitions::to(DisplayObject& target, TransitionDef def, double nowMs) {
    Anim a;
    a.handle = {m_nextIndex++, 1};
    a.target = target.handle();
    const std::optional<double>* values[PropCount] = {&def.x,      &def.y,        &def.alpha, &def.xScale,
                                                       &def.yScale, &def.rotation, &def.width, &def.height};
    for (int p = 0; p < PropCount; ++p)
        if (values[p]->has_value()) {
            a.active[p] = true;
            a.to[p] = **values[p];
        }
    a.def = std::move(def);
    a.createdMs = nowMs;
    m_anims.push_back(std::move(a));
    return m_anims.back().handle;
}

Handle Transitions::from(DisplayObject& target, TransitionDef def, double nowMs) {
    // Set the object to the given values now; animate back to where it was.
    TransitionDef back = def;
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

void Transitions::cancel(Handle h) {
    for (auto& a : m_anims)
        if (a.handle == h) a.done = a.cancelled = true;
}

void Transitions::cancel(DisplayObject& target) {
    for (auto& a : m_anims)
        if (a.target == target.handle()) a.done = a.cancelled = true;
}

void Transitions::cancelTag(const std::string& tag) {
    for (auto& a : m_anims)
        if (!tag.empty() && a.def.tag == tag) a.done = a.cancelled = true;
}

size_t Transitions::activeCount() const {
    return std::count_if(m_anims.begin(), m_anims.end(), [](auto& a) { return !a.done; });
}

bool Transitions::isActive(Handle h) const {
    return std::any_of(m_anims.begin(), m_anims.end(), [&](auto& a) { return a.handle == h && !a.done; });
}

void Transitions::update(double nowMs) {
    ++m_updating;
    std::vector<size_t> finished;
    // Animations added during this walk (by completions) start on a later frame.
    size_t count = m_anims.size();
    for (size_t i = 0; i < count; ++i) {
        Anim& a = m_anims[i];
        if (a.done) continue;
        DisplayObject* obj = m_tree.find(a.target);
        if (!obj) {
            a.done = true;
            continue;
        }
        if (!a.started) {
            // Never in the frame that made it, and not before its delay has passed.
            if (nowMs <= a.createdMs || nowMs < a.createdMs + a.def.delay) continue;
            a.started = true;
            a.startMs = nowMs;
            for (int p = 0; p < PropCount; ++p)
                if (a.active[p]) a.from[p] = prop(*obj, p);
        }
        // No time (0, less, or NaN) puts the object at its end values at once.
        double t = !(a.def.time > 0) ? 1 : std::clamp((nowMs - a.startMs) / a.def.time, 0.0, 1.0);
        double e = t >= 1 ? 1 : a.def.easing(t);
        for (int p = 0; p < PropCount; ++p)
            if (a.active[p]) prop(*obj, p) = a.from[p] + (a.to[p] - a.from[p]) * e;
        if (t >= 1) {
            a.done = true;
            if (a.def.onComplete) finished.push_back(i);
        }
    }
    --m_updating;
    // Completions run one after another: one that cancels another finished animation, or
    // removes its object, keeps that one from completing. The finished stay listed until then.
    for (size_t i : finished) {
        if (m_anims[i].cancelled) continue;
        std::function<void()> fn = m_anims[i].def.onComplete;  // a completion may add animations
        fn();
    }
    std::erase_if(m_anims, [](auto& a) { return a.done; });
}

}  // namespace engine
