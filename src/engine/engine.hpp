// The engine: owns the display tree, input dispatch, timers, animations, scenes and the
// completion queue, and runs one frame at a time in a fixed order: platform events → dispatch
// → timers → animations → per-frame listeners → completions → removed objects freed → scene
// switch → draw. It maps the letterboxed content area onto the output and keeps the actual
// screen size in content units for the game's resize handling.
//
// A frame's draw is recorded first and drawn and presented only when it differs from the last
// one drawn (see frame_recorder.hpp): a screen in which nothing moves costs the walk of its tree,
// not a picture; timers, input and completions run every frame all the same.
//
// Everything that calls back later has an owner: timers belong to a display object (cancelled
// when it leaves the tree) or to a Scope (a scene's, a module's); listener lists hand out
// Subscriptions that remove their listener when dropped; completions are guarded by a
// LifetimeToken. lifetime() expires when the engine goes, for whatever outlives it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/timers.hpp"
#include "engine/anim/transitions.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/frame_loop.hpp"
#include "engine/core/frame_step.hpp"
#include "engine/core/lifetime.hpp"
#include "engine/core/log.hpp"
#include "engine/core/task_queue.hpp"
#include "engine/engine_fwd.hpp"
#include "engine/platform.hpp"
#include "engine/scene/scope.hpp"

namespace engine {

// Held through pointers; callers of display(), touch() and scenes() include their headers.
class FrameRecorder;

struct EngineConfig {
    int contentWidth = 480;  // landscape content area, in content units
    int contentHeight = 320;
    int fps = 30;
    bool drawEveryFrame = true;
    Color clearColor{0, 0, 0, 1};
};

using KeyListener = std::function<bool(const KeyEvent&)>;
using SystemListener = std::function<void(const SystemEvent&)>;
using ResizeListener = std::function<void(const ResizeEvent&)>;
using FrameListener = std::function<void(const FrameEvent&)>;
// What the platform does with a key the app did not take (a phone's back key leaves the app).
using KeyDefaultAction = std::function<void(const KeyEvent&)>;

class Engine {
  public:
    Engine(Clock& clock, Platform& platform, const Storage& storage, const Log& log, EngineConfig config);
    ~Engine();

    Clock& clock() { return m_clock; }
    const Log& log() const { return m_log; }
    const Storage& storage() const { return m_storage; }
    Platform& platform() { return m_platform; }
    DisplayTree& display() { return *m_tree; }
    TouchDispatcher& touch() { return *m_touch; }
    Timers& timers() { return *m_timers; }
    Transitions& transitions() { return *m_transitions; }
    SceneManager& scenes() { return *m_scenes; }
    TaskQueue& completions() { return m_completions; }
    const EngineConfig& config() const { return m_config; }

    ListenerList<KeyListener>& keyListeners() { return m_keys; }
    ListenerList<SystemListener>& systemListeners() { return m_system; }
    ListenerList<ResizeListener>& resizeListeners() { return m_resize; }
    ListenerList<FrameListener>& frameListeners() { return m_frame; }
    ListenerList<FrameStep>& frameSteps() { return m_steps; }
    // The clock, frame steps, completion queue and log: what a backend that finishes work
    // later takes instead of the whole engine.
    FrameLoop loop() { return {m_clock, m_steps, m_completions, m_log}; }
    // What a Scope schedules with.
    ScopeParts scopeParts() { return {m_clock, *m_timers, *m_transitions, m_lifetime.token()}; }
    // Expires when the engine goes: scopes and subscriptions that outlive it check it.
    LifetimeToken lifetime() const { return m_lifetime.token(); }

    // Shorthands on the frame clock. A timer needs an owner: an object (cancelled when it leaves
    // the tree; nothing is scheduled for one already removed) or a scope.
    TimerId performWithDelay(DisplayObject& owner, double delayMs, Timers::Fn fn, int iterations = 1);
    TimerId performWithDelay(Scope& owner, double delayMs, Timers::Fn fn, int iterations = 1) {
        return owner.performWithDelay(delayMs, std::move(fn), iterations);
    }
    // The target owns its animation: it ends without completing when the target goes.
    TweenId transitionTo(DisplayObject& target, TransitionDef def) {
        return m_transitions->to(target, std::move(def), m_clock.nowMs());
    }

    // Events not from the platform (scripts, tests); handled in the next frame's event step.
    // Out of line: GCC 12 at -O2 mistakes the inlined move of a variant holding a string for an
    // out-of-bounds copy (-Warray-bounds) in the callers.
    void inject(PlatformEvent event);
    // Dispatches one event at once (the frame's event step uses it).
    void handleEvent(const PlatformEvent& event);
    // Returns whether any listener handled the key.
    bool dispatchKey(const KeyEvent& event);
    // The platform's own handling of a key press the app left alone: it runs at the release of
    // a key when neither its "down" nor its "up" was taken, as a phone's back key does (a
    // screen that takes either phase keeps the phone from acting). Empty (the default) does
    // nothing; the composition root sets it for the device it poses as.
    void setKeyDefaultAction(KeyDefaultAction action) { m_keyDefault = std::move(action); }
    void dispatchSystem(const SystemEvent& event);

    // Runs one frame at the clock's current time; with drawEveryFrame, it draws when anything
    // drawn changed.
    void frame();
    // Draws and presents the tree as it stands, changed or not (a screenshot's frame).
    void draw();
    // Draws and presents when the picture would differ from the last one drawn; whether it did.
    bool drawIfChanged();
    int frameCount() const { return m_frameCount; }
    // Frames drawn and presented, and frames whose draw was left out as unchanged.
    int drawnFrameCount() const { return m_drawnFrames; }
    int skippedFrameCount() const { return m_skippedFrames; }
    double frameMs() const { return 1000.0 / m_config.fps; }

    bool exitRequested() const { return m_exitRequested; }
    void requestExit() { m_exitRequested = true; }

    // Content area and the actual screen in content units (letterbox bars included).
    double contentWidth() const { return m_config.contentWidth; }
    double contentHeight() const { return m_config.contentHeight; }
    double actualContentWidth() const { return m_actualWidth; }
    double actualContentHeight() const { return m_actualHeight; }
    // Content point of the screen's top-left corner (negative with bars left or above).
    double screenOriginX() const { return -(m_actualWidth - m_config.contentWidth) / 2; }
    double screenOriginY() const { return -(m_actualHeight - m_config.contentHeight) / 2; }
    // Output pixels per content unit.
    double pixelScale() const { return m_scale; }
    // Recomputes the letterbox from the renderer's output size.
    void updateViewport();
    Point pixelsToContent(double px, double py) const;

  private:
    Clock& m_clock;
    Platform& m_platform;
    const Storage& m_storage;
    const Log& m_log;
    EngineConfig m_config;

    void record();

    std::unique_ptr<DisplayTree> m_tree;
    std::unique_ptr<FrameRecorder> m_recorder;
    std::unique_ptr<TouchDispatcher> m_touch;
    std::unique_ptr<Timers> m_timers;
    std::unique_ptr<Transitions> m_transitions;
    std::unique_ptr<SceneManager> m_scenes;
    TaskQueue m_completions;

    ListenerList<KeyListener> m_keys;
    ListenerList<SystemListener> m_system;
    ListenerList<ResizeListener> m_resize;
    ListenerList<FrameListener> m_frame;
    ListenerList<FrameStep> m_steps;
    Lifetime m_lifetime;
    std::vector<PlatformEvent> m_injected;
    KeyDefaultAction m_keyDefault;
    // Keys whose last "down" nobody took: their release goes to the default action.
    std::vector<std::string> m_untakenDowns;

    int m_frameCount = 0;
    int m_drawnFrames = 0, m_skippedFrames = 0;
    bool m_exitRequested = false;
    double m_scale = 1, m_offsetX = 0, m_offsetY = 0;
    double m_actualWidth = 0, m_actualHeight = 0;
};

}  // namespace engine
