// The engine: owns the display tree, input dispatch, timers, animations, scenes and the
// completion queue, and runs one frame at a time in a fixed order: platform events → dispatch
// → timers → animations → per-frame listeners → completions → removed objects freed → scene
// switch → draw. It maps the letterboxed content area onto the output and keeps the actual
// screen size in content units for the game's resize handling.
#pragma once

#include <memory>

#include "engine/anim/timers.hpp"
#include "engine/anim/transitions.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/log.hpp"
#include "engine/core/task_queue.hpp"
#include "engine/display/display_tree.hpp"
#include "engine/input/touch_dispatcher.hpp"
#include "engine/platform.hpp"
#include "engine/scene/scene_manager.hpp"

namespace engine {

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
// Extra per-frame steps (particles, audio, HTTP pumps) that later layers register.
using FrameStep = std::function<void(double nowMs)>;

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
    Timers& timers() { return m_timers; }
    Transitions& transitions() { return *m_transitions; }
    SceneManager& scenes() { return *m_scenes; }
    TaskQueue& completions() { return m_completions; }
    const EngineConfig& config() const { return m_config; }

    ListenerList<KeyListener>& keyListeners() { return m_keys; }
    ListenerList<SystemListener>& systemListeners() { return m_system; }
    ListenerList<ResizeListener>& resizeListeners() { return m_resize; }
    ListenerList<FrameListener>& frameListeners() { return m_frame; }
    ListenerId addFrameStep(FrameStep step) { return m_steps.add(std::move(step)); }
    void removeFrameStep(ListenerId id) { m_steps.remove(id); }

    // Shorthands on the frame clock.
    Handle performWithDelay(double delayMs, Timers::Fn fn, int iterations = 1) {
        return m_timers.performWithDelay(m_clock.nowMs(), delayMs, std::move(fn), iterations);
    }
    Handle transitionTo(DisplayObject& target, TransitionDef def) {
        return m_transitions->to(target, std::move(def), m_clock.nowMs());
    }

    // Events not from the platform (scripts, tests); handled in the next frame's event step.
    void inject(PlatformEvent event) { m_injected.push_back(std::move(event)); }
    // Dispatches one event at once (the frame's event step uses it).
    void handleEvent(const PlatformEvent& event);
    // Returns whether any listener handled the key.
    bool dispatchKey(const KeyEvent& event);
    void dispatchSystem(const SystemEvent& event);

    // Runs one frame at the clock's current time.
    void frame();
    void draw();
    int frameCount() const { return m_frameCount; }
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

    std::unique_ptr<DisplayTree> m_tree;
    std::unique_ptr<TouchDispatcher> m_touch;
    Timers m_timers;
    std::unique_ptr<Transitions> m_transitions;
    std::unique_ptr<SceneManager> m_scenes;
    TaskQueue m_completions;

    ListenerList<KeyListener> m_keys;
    ListenerList<SystemListener> m_system;
    ListenerList<ResizeListener> m_resize;
    ListenerList<FrameListener> m_frame;
    ListenerList<FrameStep> m_steps;
    std::vector<PlatformEvent> m_injected;

    int m_frameCount = 0;
    bool m_exitRequested = false;
    double m_scale = 1, m_offsetX = 0, m_offsetY = 0;
    double m_actualWidth = 0, m_actualHeight = 0;
};

}  // namespace engine
