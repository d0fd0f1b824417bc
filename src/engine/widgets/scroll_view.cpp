/*
 * Moves a content group inside a clipped frame in one of three ways: with a followed touch, by a
 * fling after its release, or by a timed slide. Drags, flings and immediate jumps pass through
 * clamp() and moveContentTo(), which keep the bounds and the scroll bar in step. Fling and slide
 * share the one frame step in m_motionStep, and a set m_slide tells motionStep() which of them it
 * serves. A new drag or scroll first calls stopMotion(), so the two never run together.
 */
#include "engine/widgets/scroll_view.hpp"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/engine.hpp"
#include "engine/input/touch_dispatcher.hpp"

namespace engine {

namespace {
constexpr double kFrameMs30 = 1000.0 / 30;
}

ScrollView::ScrollView(DisplayTree& tree, TouchDispatcher& touch, Transitions& transitions, FrameSteps& steps,
                       const Clock& clock, ScrollViewDef def)
    : Group(tree), m_touch(touch), m_transitions(transitions), m_steps(steps), m_clock(clock), m_def(def) {
    x = def.left;
    y = def.top;
    width = def.width;
    height = def.height;
    // The clip is in the view's own coordinates, so it starts at 0, 0 and not at left, top.
    clip = Rect{0, 0, def.width, def.height};
    // The background always covers the frame, so a touch between items still reaches the view;
    // hidden, it is only a touch surface.
    m_background =
        tree.newRect(this, {.width = def.width, .height = def.height, .fill = def.backgroundColor});
    m_background->anchorX = m_background->anchorY = 0;
    m_background->name = "background";
    if (def.hideBackground) {
        m_background->isVisible = false;
        m_background->isHitTestable = true;
    }
    m_content = tree.newGroup(this);
    m_content->name = "content";
    if (!def.hideScrollBar) {
        m_scrollBar = tree.newRect(this, {.fill = {0.3f, 0.3f, 0.3f, 0.6f}});
        m_scrollBar->anchorX = m_scrollBar->anchorY = 0;
        m_scrollBar->name = "scrollBar";
        m_scrollBar->isVisible = false;
    }
    addTouchListener([this](const TouchEvent& e) { return onTouch(e); });
}

ScrollView::~ScrollView() = default;

ScrollView* newScrollView(Group* parent, Engine& engine, ScrollViewDef def) {
    Group* into = parent ? parent : &engine.display().stage();
    return static_cast<ScrollView*>(into->insert(std::make_unique<ScrollView>(
        engine.display(), engine.touch(), engine.transitions(), engine.frameSteps(), engine.clock(), def)));
}

Size ScrollView::contentSize() const {
    // Measured from the content's origin and not from its first item: items spanning 20 to 120
    // give 120. Content lying wholly at negative coordinates counts as 0.
    Rect b = m_content->localBounds();
    return {std::max(0.0, b.x + b.width), std::max(0.0, b.y + b.height)};
}

Point ScrollView::minPosition() const {
    // A frame 300 high over content of 500 with 20 of padding gives -220. Content of 200 gives 0,
    // which leaves a single allowed position and so no scrolling.
    Size s = contentSize();
    return {std::min(0.0, m_def.width - (s.width + m_def.rightPadding)),
            std::min(0.0, m_def.height - (s.height + m_def.bottomPadding))};
}

Point ScrollView::clamp(Point p) const {
    // The lower bound is never above 0, as std::clamp requires. It is measured anew on each call,
    // so items added meanwhile count.
    Point lo = minPosition();
    // A disabled direction stays where it is.
    double px = m_def.horizontalScrollDisabled ? m_content->x : std::clamp(p.x, lo.x, 0.0);
    double py = m_def.verticalScrollDisabled ? m_content->y : std::clamp(p.y, lo.y, 0.0);
    return {px, py};
}

void ScrollView::moveContentTo(Point p) {
    m_content->x = p.x;
    m_content->y = p.y;
    updateScrollBar();
}

void ScrollView::updateScrollBar() {
    if (!m_scrollBar) return;
    Size s = contentSize();
    // The bar is horizontal only when vertical scrolling alone is disabled; with both directions
    // enabled it tracks the vertical one.
    bool vertical = m_def.horizontalScrollDisabled || !m_def.verticalScrollDisabled;
    double frame = vertical ? m_def.height : m_def.width;
    double extent = (vertical ? s.height + m_def.bottomPadding : s.width + m_def.rightPadding);
    // This test also protects the division below: past it, extent - frame is greater than 0.
    m_scrollBar->isVisible = extent > frame;
    if (!m_scrollBar->isVisible) return;
    // The bar takes the share of the frame that the frame takes of the content. For a frame of 300
    // and an extent of 600 it is 150 long; content at -150 puts it at 75, and content at -300 puts
    // it at 150, ending flush with the frame.
    double length = frame * frame / extent;
    double offset = -(vertical ? m_content->y : m_content->x) / (extent - frame) * (frame - length);
    if (vertical) {
        m_scrollBar->x = m_def.width - kScrollBarWidth;
        m_scrollBar->y = offset;
        m_scrollBar->width = kScrollBarWidth;
        m_scrollBar->height = length;
    } else {
        m_scrollBar->x = offset;
        m_scrollBar->y = m_def.height - kScrollBarWidth;
        m_scrollBar->width = length;
        m_scrollBar->height = kScrollBarWidth;
    }
}

bool ScrollView::isMoving() const {
    return m_touchId.has_value() || m_motionStep.active();
}

void ScrollView::stopMotion() {
    m_motionStep.reset();
    if (m_slide) m_transitions.cancel(m_slide);
    m_slide = {};
    m_velocity = {};
}

void ScrollView::takeFocus(const TouchEvent& event) {
    if (isRemoved()) return;
    beginDrag(event);
}

void ScrollView::beginDrag(const TouchEvent& event) {
    // Motion must end before the start position is recorded, or a running fling would go on moving
    // the content under the finger.
    stopMotion();
    m_touch.setFocus(this, event.id);
    m_touchId = event.id;
    m_touchStart = {event.x, event.y};
    m_contentStart = contentPosition();
    m_samples[0] = {event.time, contentPosition()};
    m_sampleCount = 1;
}

bool ScrollView::onTouch(const TouchEvent& event) {
    if (event.phase == TouchPhase::Began) {
        // A second finger does not take the list from the first.
        if (m_touchId && *m_touchId != event.id) return true;
        beginDrag(event);
        return true;
    }
    if (!m_touchId || *m_touchId != event.id) return false;
    if (event.phase == TouchPhase::Moved) {
        // The target is computed from where the drag began, not added up move by move. A finger
        // that went 50 past a bound must come back those 50 before the content moves again.
        Point to{m_contentStart.x + (event.x - m_touchStart.x),
                 m_contentStart.y + (event.y - m_touchStart.y)};
        moveContentTo(clamp(to));
        // Keep the newest samples; the oldest falls out.
        if (m_sampleCount == kSamples) {
            // Shifting keeps the samples ordered from oldest to newest, which the backward search
            // in release() relies on.
            std::move(m_samples + 1, m_samples + kSamples, m_samples);
            --m_sampleCount;
        }
        // The clamped position is stored, not the finger's, so pulling against a bound builds up
        // no speed.
        m_samples[m_sampleCount++] = {event.time, contentPosition()};
        return true;
    }
    release(event);
    return true;
}

void ScrollView::release(const TouchEvent& event) {
    m_touch.setFocus(nullptr, event.id);
    m_touchId.reset();
    // A cancelled touch ends the drag without a fling.
    if (event.phase != TouchPhase::Ended || m_sampleCount == 0) return;
    // The speed of the last stretch of the drag; a finger that rested before lifting throws nothing.
    const Sample& last = m_samples[m_sampleCount - 1];
    // Walks back to the oldest sample within the window. With samples at 0, 40, 90 and 120 and a
    // release at 130, it stops at 40, and the speed is the distance covered from 40 to 120 divided
    // by 80.
    size_t first = m_sampleCount - 1;
    while (first > 0 && event.time - m_samples[first - 1].time <= kSpeedWindowMs) --first;
    double dt = last.time - m_samples[first].time;
    if (dt <= 0) return;
    startFling({(last.at.x - m_samples[first].at.x) / dt, (last.at.y - m_samples[first].at.y) / dt});
}

void ScrollView::startFling(Point velocity) {
    // A disabled axis is zeroed before the speed test, so a sideways throw in a vertical list
    // starts no fling.
    if (m_def.horizontalScrollDisabled) velocity.x = 0;
    if (m_def.verticalScrollDisabled) velocity.y = 0;
    if (std::hypot(velocity.x, velocity.y) < kStopSpeed) return;
    m_velocity = velocity;
    m_lastStepMs = m_clock.nowMs();
    m_motionStep = m_steps.add([this](double nowMs) { motionStep(nowMs); });
}

void ScrollView::motionStep(double nowMs) {
    if (isRemoved()) {
        m_motionStep.reset();
        return;
    }
    if (m_slide) {
        // A timed scroll: the animation moves the content; the step keeps the bar with it.
        updateScrollBar();
        // The bar is updated before this check, so it is also moved in the step that finds the
        // slide finished.
        if (!m_transitions.isActive(m_slide)) {
            m_slide = {};
            m_motionStep.reset();
        }
        return;
    }
    double dt = nowMs - m_lastStepMs;
    m_lastStepMs = nowMs;
    if (dt <= 0) return;
    Point at = contentPosition();
    Point want{at.x + m_velocity.x * dt, at.y + m_velocity.y * dt};
    Point got = clamp(want);
    // A bound stops the fling along its axis.
    if (got.x != want.x) m_velocity.x = 0;
    if (got.y != want.y) m_velocity.y = 0;
    moveContentTo(got);
    // Scaling the exponent by the elapsed time makes the slowdown independent of the frame rate:
    // two steps of 16.7 ms keep 0.972 together, as one of 33.3 ms does.
    double keep = std::pow(m_def.friction, dt / kFrameMs30);
    m_velocity.x *= keep;
    m_velocity.y *= keep;
    if (std::hypot(m_velocity.x, m_velocity.y) < kStopSpeed) {
        m_velocity = {};
        m_motionStep.reset();
    }
}

void ScrollView::scrollToPosition(double px, double py, double timeMs) {
    if (isRemoved()) return;
    stopMotion();
    // The target is clamped once, here; the slide then runs to it without passing through clamp()
    // again.
    Point to = clamp({px, py});
    // Written as a negation so that a NaN time, like zero or a negative one, moves the content at
    // once.
    if (!(timeMs > 0)) {
        moveContentTo(to);
        return;
    }
    m_slide = m_transitions.to(*m_content, {.time = timeMs, .easing = easing::outQuad, .x = to.x, .y = to.y},
                               m_clock.nowMs());
    m_motionStep = m_steps.add([this](double nowMs) { motionStep(nowMs); });
}

void ScrollView::describe(nlohmann::json& out) const {
    Size s = contentSize();
    out["contentX"] = m_content->x;
    out["contentY"] = m_content->y;
    out["contentWidth"] = s.width;
    out["contentHeight"] = s.height;
    out["moving"] = isMoving();
}

}  // namespace engine
