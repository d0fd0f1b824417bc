// The toast banner: a short notice as a dark band that slides down from the top edge of the
// screen, stays for a moment and slides back up (toastMessagingService, toast_messaging_service.hpp,
// makes them). One ToastMessage is one notice, shown once:
//   made (hidden above the screen) -> showing (500 ms in, shown until 2000 ms) -> hiding (500 ms
//   out) -> removed; cleanUp goes from any state straight to removed.
//
// Ownership: the message owns its band, text and group (on the stage, above every scene) and,
// through a Scope of its own, its slide animations and its hide timer. Destroying the message
// cleans it up, so nothing it scheduled fires into it once it is gone; a message that outlives
// the engine touches nothing. A second showDialogue, a hideDialogue while hiding or after the
// removal, and cleanUp of a removed message do nothing. Nothing fails.
#pragma once

#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "foundation/config/screen_metrics.hpp"

namespace ui {

// What a toast is laid out by.
struct ToastParts {
    engine::Engine& engine;
    // The content area the band spans (w by its share of h); read when the message is made.
    const foundation::ScreenMetrics& screen;
    // The default font's name.
    std::string font;
    // A smaller band (10 % of the height instead of 15 %).
    bool reduceSize = false;
};

class ToastMessage {
  public:
    static constexpr double kSlideMs = 500;
    static constexpr double kHideAfterMs = 2000;
    static constexpr double kFontSize = 20;

    // Makes the band and the text hanging just above the screen; nothing moves yet.
    ToastMessage(const ToastParts& parts, const std::string& text);
    ~ToastMessage();
    ToastMessage(const ToastMessage&) = delete;
    ToastMessage& operator=(const ToastMessage&) = delete;

    // Slides the notice in and schedules hideDialogue.
    void showDialogue();
    // Slides it out and removes it.
    void hideDialogue();
    // Stops everything at once and removes it.
    void cleanUp();

    // Null once removed.
    engine::Group* messageGroup() const;
    engine::RectObject* bg() const;
    engine::TextObject* messageText() const;
    bool removed() const { return !m_group || !m_engineAlive; }
    // What was started for this notice, in start order.
    const std::vector<engine::TweenId>& transitionStash() const { return m_transitionStash; }
    const std::vector<engine::TimerId>& timerStash() const { return m_timerStash; }

  private:
    // Where the group's y puts the band's bottom edge (the band hangs from the group's origin).
    double hiddenY() const;
    void removeObjects();

    engine::Engine& m_engine;
    engine::LifetimeToken m_engineAlive;
    engine::Scope m_scope;
    engine::ObjectId m_group, m_bg, m_text;
    double m_bandHeight = 0;
    bool m_shown = false, m_hiding = false;
    std::vector<engine::TweenId> m_transitionStash;
    std::vector<engine::TimerId> m_timerStash;
};

}  // namespace ui
