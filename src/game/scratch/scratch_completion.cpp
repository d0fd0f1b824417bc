/*
 * Plays out the end of a picture as a chain in which each link starts the next. For a named pack,
 * onScratchCompleted() sets a timer, the timer calls playPackVoice(), and the voice's end reaches
 * onVoiceEnded(), which starts the pack's sound and the emitter together. For an unnamed pack the
 * emitter is started directly. The timer, title fade, zoom and voice follow-up hang on m_scope, so
 * clearing it cuts the chain at whichever link it has reached. The cover's fade runs in the
 * Manager's scope instead.
 */
#include "game/scratch/scratch_completion.hpp"

#include <algorithm>
#include <cctype>
#include <string>

#include "engine/display/image_object.hpp"
#include "engine/display/text_object.hpp"
#include "engine/scene/scene_manager.hpp"
#include "foundation/audio/sound.hpp"
#include "foundation/text/fonts.hpp"
#include "game/game_services.hpp"
#include "game/scratch/scratch_manager.hpp"

namespace game {

namespace {

std::string upperCase(std::string text) {
    // Works byte by byte; the unsigned char parameter matters because std::toupper is undefined
    // for negative values, which bytes of UTF-8 letters can be.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

}  // namespace

// Runs while the Manager is still being constructed, so its m_ctx must already be initialised and
// nothing else of it should be used here.
ScratchCompletion::ScratchCompletion(Manager& manager) : m_manager(manager), m_scope(manager.m_ctx.engine) {}

// completeAbove() sets m_completed before calling this, so it runs once until clearScratch()
// lowers that flag.
void ScratchCompletion::onScratchCompleted() {
    Manager& m = m_manager;
    if (m.m_ctx.analytics) m.m_ctx.analytics->event("Scratch", "Completed", nullptr);
    m.m_ctx.logger.debug(kChannel, "Level completed");
    // The finger is usually still down here, and observeTouch() would stop the loop only when it
    // lifts.
    m.stopScratchLoop();
    // The cover stays in place, transparent, until the clearing removes it.
    if (m.m_cover)
        m.m_coverFade = m.m_scope.transitionTo(*m.m_cover, {.time = Manager::kCoverFadeMs, .alpha = 0});
    // The game screen hides its buttons for the reward (it may listen anew meanwhile).
    m.m_ctx.game.particlesStartCallback->walk([](const std::function<void()>& callback) {
        callback();
        return false;
    });

    if (m.scratchPack.text) {
        showPackTitle();
        if (m_title) m_scope.transitionTo(*m_title, {.time = kTitleFadeMs, .alpha = 1});
        m_voiceTimer = m_scope.performWithDelay(kVoiceDelayMs, [this] { playPackVoice(); });
        if (m.m_picture) {
            // A whole number of degrees, possibly 0, which leaves a plain zoom.
            const double tilt = static_cast<double>(m.m_ctx.rng.range(-kMaxTiltDegrees, kMaxTiltDegrees));
            m_scope.transitionTo(
                *m.m_picture,
                {.time = kZoomMs, .xScale = kZoomScale, .yScale = kZoomScale, .rotation = tilt});
        }
        // The rewards now depend on onVoiceEnded(); falling through would start them before the
        // name is spoken.
        return;
    }
    // No name: no title, voice, vehicle sound or zoom; the rewards start at once.
    if (m.m_ctx.audio && m.m_completedSound)
        (void)m.m_ctx.audio->play(m.m_completedSound,
                                  {.channel = m.m_ctx.audio->findFreeChannel(kFirstCompletionSoundChannel)});
    if (m.m_winAnimation) m.m_winAnimation->move();
    startRewards();
}

void ScratchCompletion::showPackTitle() {
    Manager& m = m_manager;
    if (!m.m_view || !m.scratchPack.text) return;
    auto& engine = m.m_ctx.engine;
    auto& tree = engine.display();
    const auto& screen = m.m_ctx.screen;
    if (m_title) m_title->removeSelf();
    m_title = tree.newGroup(m.m_view);
    m_title->name = "packTitle";

    // With a height of 320 and an aspect ratio of 1.6 the band is 320 * 0.15 * 0.9 = 43.2, so the
    // text centres at y = 298.4; a ratio of exactly 1.5 takes the 0.1 share.
    const double band = screen.h * (screen.aspectRatio > 1.5 ? 0.15 : 0.1) * 0.9;
    const nlohmann::json& state = engine.scenes().state();
    // The is_object() test comes first because value() throws on anything but an object; a missing
    // or non-string font falls back to the system font.
    const std::string font = state.is_object() && state.value("font", nlohmann::json()).is_string()
                                 ? state["font"].get<std::string>()
                                 : std::string(foundation::Fonts::kSystemFont);
    const int size =
        foundation::getOptimalSize(engine.platform().renderer(), font, kTitleProbe, screen.w * 0.8, band);
    const std::string text = upperCase(*m.scratchPack.text);
    const double x = screen.w / 2, y = screen.h - band / 2;
    // The black copy goes in first, so it lies behind the white one as its shadow.
    auto* shadow = tree.newText(m_title, {.text = text,
                                          .x = x + 2,
                                          .y = y + 2,
                                          .font = font,
                                          .fontSize = static_cast<double>(std::max(size, 1)),
                                          .fill = {0, 0, 0, 1}});
    shadow->name = "titleShadow";
    auto* title = tree.newText(m_title, {.text = text,
                                         .x = x,
                                         .y = y,
                                         .font = font,
                                         .fontSize = static_cast<double>(std::max(size, 1)),
                                         .fill = {1, 1, 1, 1}});
    title->name = "title";
    // Starts invisible so that the caller's fade to 1 has a range to cover.
    m_title->alpha = 0;
}

void ScratchCompletion::playPackVoice() {
    Manager& m = m_manager;
    // The timer has fired, so its id is dropped and voicePending() turns false.
    m_voiceTimer = {};
    if (m.shouldBeDestroyed || !m.scratchPack.text) return;
    m.m_ctx.logger.log(kChannel, "playing voice for ", upperCase(*m.scratchPack.text));
    // clearScratch() cancels the scope before it stops the sound, so the stopped voice cannot call
    // back into the sequence.
    auto follow = m_scope.guard([this](const nlohmann::json& event) { onVoiceEnded(event); });
    if (m.m_ctx.sound)
        (void)m.m_ctx.sound->loadAndPlaySound("Game", m.scratchPack.voice, true, follow);
    else
        follow(nlohmann::json());
}

// {"completed": false} ends the sequence; null, a non-object or an object without that key goes
// on, since a null value does not equal false.
void ScratchCompletion::onVoiceEnded(const nlohmann::json& event) {
    // Stopped before its end (the clearing of a restart, another exclusive sound): quietly over.
    if (event.is_object() && event.value("completed", nlohmann::json()) == false) return;
    playPackSound();
    startRewards();
}

void ScratchCompletion::playPackSound() {
    Manager& m = m_manager;
    m.m_ctx.logger.log(kChannel, "playing sound for ", upperCase(m.scratchPack.text.value_or("")));
    if (m.m_ctx.sound) (void)m.m_ctx.sound->loadAndPlaySound("Game", m.scratchPack.sound, true);
}

void ScratchCompletion::startRewards() {
    Manager& m = m_manager;
    // The name is empty when buildRewardEmitters() found no entry after a restart had cleared it.
    if (!m.emitterName1.empty()) (void)m.m_kit->startEmitter(m.emitterName1);
}

void ScratchCompletion::cancel() {
    // Cleared before the title is removed, so no fade is left aiming at it; the same scope then
    // serves the next picture.
    m_scope.clear();
    m_voiceTimer = {};
    if (m_title) m_title->removeSelf();
    m_title = nullptr;
}

bool ScratchCompletion::voicePending() const {
    return m_voiceTimer && m_manager.m_ctx.engine.timers().isPending(m_voiceTimer);
}

}  // namespace game
