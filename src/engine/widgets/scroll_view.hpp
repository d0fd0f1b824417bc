// A list that scrolls: a clipping group with a frame (left, top, width, height in its parent's
// space), a content group that the finger moves, and an optional background and scroll bar.
// Items go into content() in content coordinates, origin at the content's top-left corner.
//
// A touch that begins on the frame (on the background or on an item that does not take it)
// is followed by the view: it takes the touch focus, moves the content with the finger along
// the directions that are not disabled, and on release flings on with the finger's speed,
// slowing by `friction` per 30 fps frame until it stops or meets a bound. An item that wants
// to be both pressed and dragged hands its touch over with takeFocus() once it knows it is a
// drag; from then on the view follows that touch as if it had begun there.
//
// The content position is (0, 0) at the start and negative once scrolled (right or down); it
// always lies within the bounds 0 .. -(content extent + padding - frame size) on each axis.
//
// The view owns what it has pending: its fling (a frame step held only while it flings) and
// its timed scroll (an animation of the content group) end when the view leaves the tree.
// Nothing here fails; a content smaller than the frame simply does not scroll.
#pragma once

#include <memory>
#include <optional>

#include "engine/anim/transitions.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/frame_step.hpp"
#include "engine/display/display_object.hpp"
#include "engine/display/rect_object.hpp"
#include "engine/input/touch_dispatcher.hpp"

namespace engine {

class Engine;

struct ScrollViewDef {
    double left = 0, top = 0, width = 0, height = 0;  // frame in the parent's space, top-left anchored
    bool horizontalScrollDisabled = false, verticalScrollDisabled = false;
    bool hideBackground = true, hideScrollBar = true;
    Color backgroundColor{1, 1, 1, 1};
    double bottomPadding = 0, rightPadding = 0;  // space added after the content
    double friction = 0.972;                     // the fling keeps this share of its speed per 30 fps frame
};

class ScrollView : public Group {
  public:
    // Below this speed (content units per ms) a fling stops.
    static constexpr double kStopSpeed = 0.01;
    // Finger movement older than this (ms) at release does not count towards the fling.
    static constexpr double kSpeedWindowMs = 100;
    static constexpr double kScrollBarWidth = 4;

    // It takes the touch focus from touch, slides its content with transitions, and coasts
    // after a fling from a frame step timed by the clock.
    ScrollView(DisplayTree& tree, TouchDispatcher& touch, Transitions& transitions, FrameSteps& steps,
               const Clock& clock, ScrollViewDef def);
    ~ScrollView() override;

    Group& content() { return *m_content; }
    const ScrollViewDef& def() const { return m_def; }

    // Follows this touch from its current point as if it began here (an item hands it over).
    void takeFocus(const TouchEvent& event);
    // (0, 0) at the start; negative once scrolled right or down.
    Point contentPosition() const { return {m_content->x, m_content->y}; }
    // The content's extent from its origin, padding not included.
    Size contentSize() const;
    // Clamped to the bounds; timeMs 0 moves at once, otherwise the content slides there.
    void scrollToPosition(double x, double y, double timeMs = 0);
    // Dragged, flinging or sliding to a position.
    bool isMoving() const;

    std::string_view kindName() const override { return "scrollView"; }
    void describe(nlohmann::json& out) const override;

  private:
    struct Sample {
        double time;
        Point at;
    };
    bool onTouch(const TouchEvent& event);
    void beginDrag(const TouchEvent& event);
    void release(const TouchEvent& event);
    void stopMotion();
    void startFling(Point velocity);
    // Each frame while flinging or sliding.
    void motionStep(double nowMs);
    // The lowest position on each axis (the highest is 0).
    Point minPosition() const;
    Point clamp(Point p) const;
    void moveContentTo(Point p);
    void updateScrollBar();

    TouchDispatcher& m_touch;
    Transitions& m_transitions;
    FrameSteps& m_steps;
    const Clock& m_clock;
    ScrollViewDef m_def;
    RectObject* m_background = nullptr;
    Group* m_content = nullptr;
    RectObject* m_scrollBar = nullptr;

    // The touch being followed, if any.
    std::optional<int64_t> m_touchId;
    Point m_touchStart, m_contentStart;
    static constexpr size_t kSamples = 8;
    Sample m_samples[kSamples]{};
    size_t m_sampleCount = 0;

    Point m_velocity;
    double m_lastStepMs = 0;
    Subscription m_motionStep;
    TweenId m_slide;
};

// Makes a scroll view in parent (the stage above the scenes when null).
ScrollView* newScrollView(Group* parent, Engine& engine, ScrollViewDef def);

}  // namespace engine
