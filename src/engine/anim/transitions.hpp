// Value animations of display objects. An animation takes its start values when it starts:
// after its delay, and at the next frame at the earliest. It refers to its target by handle:
// when the target leaves the tree the animation ends without its completion.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/easing.hpp"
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

    Handle to(DisplayObject& target, TransitionDef def, double nowMs);
    // Animates from the given values to the object's current ones.
    Handle from(DisplayObject& target, TransitionDef def, double nowMs);
    void cancel(Handle h);
    void cancel(DisplayObject& target);
    void cancelTag(const std::string& tag);
    void update(double nowMs);
    size_t activeCount() const;
    bool isActive(Handle h) const;

private:
    enum Prop { X, Y, Alpha, XScale, YScale, Rotation, Width, Height, PropCount };
    struct Anim {
        Handle handle;
        Handle target;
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

    DisplayTree& m_tree;
    std::vector<Anim> m_anims;
    uint32_t m_nextIndex = 1;
    ListenerId m_removalHook = 0;
    int m_updating = 0;
};

}  // namespace engine
