// Value animations of display objects. An animation takes its start values when it starts:
// after its delay, and at the next frame at the earliest. It refers to its target by handle:
// when the target leaves the tree the animation ends without its completion. Ids are typed and
// generational: a finished animation's id finds nothing, even after its slot is reused.
// Cost: making, cancelling by id and cancelling by target are constant time in the number of
// animations (a slot map, and an index from target to its animations); a frame's update walks
// the running ones.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/anim/easing.hpp"
#include "engine/core/slot_map.hpp"
#include "engine/display/display_tree.hpp"

namespace engine {

struct TransitionDef {
    double time = 500;
    double delay = 0;
    Easing easing = easing::linear;
    std::optional<double> x, y, alpha, xScale, yScale, rotation, width, height;
    std::function<void()> onComplete;
    std::string tag;
};

class Transitions {
  public:
    explicit Transitions(DisplayTree& tree);
    ~Transitions();

    TweenId to(DisplayObject& target, TransitionDef def, double nowMs);
    // Animates from the given values to the object's current ones.
    TweenId from(DisplayObject& target, TransitionDef def, double nowMs);
    void cancel(TweenId id);
    void cancel(DisplayObject& target);
    void cancelTag(const std::string& tag);
    void update(double nowMs);
    size_t activeCount() const;
    bool isActive(TweenId id) const;

  private:
    enum Prop { X, Y, Alpha, XScale, YScale, Rotation, Width, Height, PropCount };
    struct Anim {
        TweenId id;
        ObjectId target;
        TransitionDef def;
        double createdMs;
        bool started = false;
        double startMs = 0;
        double from[PropCount]{};
        double to[PropCount]{};
        bool active[PropCount]{};
        bool done = false;
        bool cancelled = false;  // cancelled or its object removed: no completion
    };
    static double& prop(DisplayObject& o, int p);

    void drop(TweenId id);

    DisplayTree& m_tree;
    SlotMap<TweenTag, Anim> m_anims;
    std::vector<TweenId> m_order;  // creation order, the order of updates; may hold finished ids
    std::unordered_map<ObjectId, std::vector<TweenId>> m_byTarget;
    size_t m_active = 0;
    Subscription m_removalHook;
};

}  // namespace engine
