/*
 * Builds a dark band with one line of text as a display group and moves that group's y to slide it
 * in and out. The display tree holds the objects; the class keeps their ids and looks them up
 * again before use, so one that has gone is met as null. Showing starts a slide and a timer, the
 * timer starts the hiding slide, and that slide's completion removes the objects.
 */
#include "ui/toast/toast_message.hpp"

#include "engine/display/rect_object.hpp"
#include "engine/display/text_object.hpp"

namespace ui {

ToastMessage::ToastMessage(const ToastParts& parts, const std::string& text)
    : m_engine(parts.engine), m_engineAlive(parts.engine.lifetime()), m_scope(parts.engine) {
    auto& tree = m_engine.display();
    const double width = parts.screen.w;
    // For a height of 480 the band is 72 high, or 48 when reduced.
    m_bandHeight = parts.screen.h * (parts.reduceSize ? 0.10 : 0.15);

    // The group's origin is the band's bottom edge at the screen's centre: the group's y is
    // where that edge stands, which is all the slides move.
    engine::Group* group = tree.newGroup();
    group->name = "toast";
    group->x = parts.screen.centerX;
    m_group = group->handle();
    group->y = hiddenY();

    engine::RectObject* band =
        tree.newRect(group, {.width = width, .height = m_bandHeight, .fill = {0, 0, 0, 0.6f}});
    // Anchored at its bottom, the band covers y from -m_bandHeight to 0 in the group, which is why
    // the label sits at half of that.
    band->anchorY = 1;
    m_bg = band->handle();

    // One line, unchanged: a text wider than the band runs past its ends.
    engine::TextObject* label = tree.newText(group, {.text = text,
                                                     .y = -m_bandHeight / 2,
                                                     .font = parts.font,
                                                     .fontSize = kFontSize,
                                                     .align = "center",
                                                     .fill = {1, 1, 1, 1}});
    m_text = label->handle();
}

ToastMessage::~ToastMessage() {
    cleanUp();
}

engine::Group* ToastMessage::messageGroup() const {
    // The token is tested first because m_engine is a reference and must not be used once the
    // engine has ended.
    return m_engineAlive ? m_engine.display().find<engine::Group>(m_group) : nullptr;
}
engine::RectObject* ToastMessage::bg() const {
    return m_engineAlive ? m_engine.display().find<engine::RectObject>(m_bg) : nullptr;
}
engine::TextObject* ToastMessage::messageText() const {
    return m_engineAlive ? m_engine.display().find<engine::TextObject>(m_text) : nullptr;
}

// The top edge of the visible area, letterbox included, as it stands now.
double ToastMessage::hiddenY() const {
    return m_engine.screenOriginY();
}

void ToastMessage::showDialogue() {
    engine::Group* group = messageGroup();
    // Hiding also blocks showing, so a message hidden before it was ever shown cannot be brought
    // back.
    if (!group || m_shown || m_hiding) return;
    m_shown = true;
    m_transitionStash.push_back(m_scope.transitionTo(
        *group, {.time = kSlideMs, .easing = engine::easing::inOutExpo, .y = m_bandHeight}));
    // The delay counts from the start of the slide: of the 2000 ms, 500 go to sliding in and 1500
    // to standing still.
    m_timerStash.push_back(m_scope.performWithDelay(kHideAfterMs, [this] { hideDialogue(); }));
}

void ToastMessage::hideDialogue() {
    engine::Group* group = messageGroup();
    if (!group || m_hiding) return;
    m_hiding = true;
    m_transitionStash.push_back(m_scope.transitionTo(
        *group, {.time = kSlideMs, .easing = engine::easing::inOutExpo, .y = hiddenY(), .onComplete = [this] {
                     removeObjects();
                 }}));
}

void ToastMessage::cleanUp() {
    if (!m_engineAlive) return;
    // Ids stay in the stashes after their slide or timer has ended, so finished ones are passed to
    // cancel as well.
    for (auto id : m_transitionStash) m_engine.transitions().cancel(id);
    for (auto id : m_timerStash) m_engine.timers().cancel(id);
    removeObjects();
}

void ToastMessage::removeObjects() {
    if (m_engineAlive)
        for (engine::ObjectId id : {m_bg, m_text, m_group})
            if (engine::DisplayObject* o = m_engine.display().find(id)) o->removeSelf();
    // Cleared ids make removed() true and turn later calls to show or hide into no-ops.
    m_bg = m_text = m_group = {};
}

}  // namespace ui
