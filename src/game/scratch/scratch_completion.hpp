// ScratchCompletion: what happens once the progress grid declares a picture complete. The cover
// fades away, the game screen is told (particlesStartCallback hides its buttons), the vehicle's
// name shows in large letters at the bottom and is spoken after 500 ms, the picture zooms in with
// a small tilt, and when the spoken name has ended the vehicle's sound plays and the reward
// emitter "E1" starts. A pack without a name gets the completion sound and the rewards at once.
//
// Ownership: the Manager owns one for its whole life and runs it once per build. The title group
// lives on top of the Manager's view; the voice timer, the title fade, the zoom and tilt and the
// voice's completion belong to this object's scope. cancel() ends all of them and removes the
// title; the Manager's clearing calls it before it resets the picture, so a restart, an effect
// change, a next or previous or a home just after a completion never speaks over, zooms or
// rewards the fresh picture.
//
// How it fails: nothing stops the sequence but a voice stopped before its end. A voice or vehicle
// sound that cannot be played (sound off, missing name) completes at once without an argument,
// and the rewards start then; a title font that cannot be measured gives the smallest size.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include "engine/core/handle.hpp"
#include "engine/display/display_object.hpp"
#include "engine/scene/scope.hpp"

namespace game {

class Manager;

class ScratchCompletion {
  public:
    static constexpr double kVoiceDelayMs = 500;
    static constexpr double kTitleFadeMs = 1000;
    static constexpr double kZoomMs = 3000;
    static constexpr double kZoomScale = 1.15;
    static constexpr int kMaxTiltDegrees = 5;
    static constexpr int kFirstCompletionSoundChannel = 3;
    // Every title is fitted by this one text, so a long name and a short one share a size.
    static constexpr const char* kTitleProbe = "Long object Name";
    static constexpr const char* kChannel = "Scratch Engine";

    explicit ScratchCompletion(Manager& manager);
    ScratchCompletion(const ScratchCompletion&) = delete;
    ScratchCompletion& operator=(const ScratchCompletion&) = delete;

    // The sequence; the grid runs it right after it latches the picture as completed.
    void onScratchCompleted();
    // Makes the title group on top of the view, at opacity 0.
    void showPackTitle();
    // Speaks the pack's name unless the screen is being left; the rewards follow its end.
    void playPackVoice();
    // The vehicle's sound, with no follow-up.
    void playPackSound();
    // Ends every pending step (voice timer, title fade, zoom and tilt, the voice's follow-up)
    // and removes the title group. Safe to call at any time, also with nothing pending.
    void cancel();

    engine::Group* titleGroup() const { return m_title; }
    bool voicePending() const;

  private:
    // The voice's completion: null, a text or completed true go on to the rewards; a voice
    // stopped before its end (completed false) ends the sequence.
    void onVoiceEnded(const nlohmann::json& event);
    void startRewards();

    Manager& m_manager;
    engine::Scope m_scope;
    engine::Group* m_title = nullptr;
    engine::TimerId m_voiceTimer;
};

}  // namespace game
