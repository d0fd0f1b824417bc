/*
 * Drives the game frame by frame: input is handled first, then timers, transitions, steps and
 * frame listeners run, then completions and pending scene changes, and last the picture is
 * recorded and drawn if it differs. The viewport's scale and offsets are shared state: recording
 * uses them to place content on the output, and touches go back through them into content units.
 * They must be worked out again whenever the output size changes.
 */
#include "engine/engine.hpp"

#include <algorithm>

#include "engine/display/draw_context.hpp"
#include "engine/display/frame_recorder.hpp"
#include "engine/input/touch_dispatcher.hpp"
#include "engine/scene/scene_manager.hpp"

namespace engine {

Engine::Engine(Clock& clock, Platform& platform, const Storage& storage, const Log& log, EngineConfig config)
    : m_clock(clock), m_platform(platform), m_storage(storage), m_log(log), m_config(config) {
    m_tree = std::make_unique<DisplayTree>(m_log, &m_storage, &m_platform.renderer());
    m_recorder = std::make_unique<FrameRecorder>(m_platform.renderer());
    m_touch = std::make_unique<TouchDispatcher>(*m_tree);
    m_timers = std::make_unique<Timers>(*m_tree);
    m_transitions = std::make_unique<Transitions>(*m_tree);
    m_scenes = std::make_unique<SceneManager>(*m_tree, m_log, scopeParts());
    // Comes after the tree and the recorder are made, because it uses both.
    updateViewport();
}

Engine::~Engine() {
    // Scenes first: their destroy phase may still use the tree and the animations.
    m_scenes.reset();
    // Whatever outlives the engine from here on (a module's scope) finds it gone.
    m_lifetime.reset();
    // These were built on the tree, so the tree goes after them.
    m_transitions.reset();
    m_timers.reset();
    m_touch.reset();
    m_tree.reset();
}

// For a removed owner no timer is made and fn never runs. The delay counts from the clock's
// reading here, not from the time the current frame began with.
TimerId Engine::performWithDelay(DisplayObject& owner, double delayMs, Timers::Fn fn, int iterations) {
    if (owner.isRemoved()) return {};
    return m_timers->performWithDelay(m_clock.nowMs(), delayMs, std::move(fn), iterations, owner.handle());
}

void Engine::updateViewport() {
    RenderBackend& r = m_platform.renderer();
    double pw = std::max(1, r.outputWidth()), ph = std::max(1, r.outputHeight());
    // The smaller ratio fits the whole content and the offsets centre it. Content of 320 by 480 on
    // 640 by 1136 pixels gets scale 2, offsets 0 and 88, and an actual size of 320 by 568 units.
    // The floor of 1 pixel above keeps the scale from being 0, which is divided by below.
    m_scale = std::min(pw / m_config.contentWidth, ph / m_config.contentHeight);
    m_offsetX = (pw - m_config.contentWidth * m_scale) / 2;
    m_offsetY = (ph - m_config.contentHeight * m_scale) / 2;
    m_actualWidth = pw / m_scale;
    m_actualHeight = ph / m_scale;
    m_tree->setContentScale(m_scale);
    // The same objects land elsewhere on an output of another size: the next frame is drawn.
    m_recorder->forget();
}

// Undoes the transform record() draws with. At scale 2 and offsets 0 and 88, pixel (320, 88) is
// content (160, 0), and pixel row 0, in the bar above the content, gives y -44.
Point Engine::pixelsToContent(double px, double py) const {
    return {(px - m_offsetX) / m_scale, (py - m_offsetY) / m_scale};
}

bool Engine::dispatchKey(const KeyEvent& event) {
    bool handled = false;
    m_keys.walk([&](KeyListener& fn) {
        if (fn(event)) handled = true;
        return false;  // every listener hears every key
    });
    return handled;
}

void Engine::dispatchSystem(const SystemEvent& event) {
    m_system.walk([&](SystemListener& fn) {
        fn(event);
        return false;
    });
    // Set after the walk, so listeners hear the exit before it is flagged.
    if (event.type == SystemEventType::ApplicationExit) m_exitRequested = true;
}

void Engine::handleEvent(const PlatformEvent& event) {
    if (auto* t = std::get_if<TouchInput>(&event)) {
        Point p = t->inContentUnits ? Point{t->x, t->y} : pixelsToContent(t->x, t->y);
        m_touch->dispatch(t->phase, p, t->id, m_clock.nowMs());
    } else if (auto* k = std::get_if<KeyEvent>(&event)) {
        bool handled = dispatchKey(*k);
        // The list holds keys whose press no listener took. The default runs on release only if
        // both press and release went unhandled; a release without a recorded press does nothing.
        // A repeated press adds no duplicate, and a handled one withdraws the key. The search
        // follows the dispatch, so listeners cannot invalidate the iterator.
        auto untaken = std::find(m_untakenDowns.begin(), m_untakenDowns.end(), k->keyName);
        if (k->phase == KeyPhase::Down) {
            if (handled && untaken != m_untakenDowns.end()) m_untakenDowns.erase(untaken);
            if (!handled && untaken == m_untakenDowns.end()) m_untakenDowns.push_back(k->keyName);
        } else if (untaken != m_untakenDowns.end()) {
            m_untakenDowns.erase(untaken);
            if (!handled && m_keyDefault) m_keyDefault(*k);
        }
    } else if (auto* s = std::get_if<SystemEvent>(&event)) {
        dispatchSystem(*s);
    } else if (auto* rz = std::get_if<ResizeEvent>(&event)) {
        if (rz->pixelWidth > 0 && rz->pixelHeight > 0 &&
            (rz->pixelWidth != m_platform.renderer().outputWidth() ||
             rz->pixelHeight != m_platform.renderer().outputHeight()))
            m_platform.renderer().resizeOutput(rz->pixelWidth, rz->pixelHeight);
        // Runs even when the output already had this size, and before the listeners, so they see
        // the new scale.
        updateViewport();
        m_resize.walk([&](ResizeListener& fn) {
            fn(*rz);
            return false;
        });
    } else if (std::holds_alternative<QuitInput>(event)) {
        dispatchSystem({SystemEventType::ApplicationExit});
    }
}

void Engine::inject(PlatformEvent event) {
    m_injected.push_back(std::move(event));
}

void Engine::frame() {
    double now = m_clock.nowMs();
    std::vector<PlatformEvent> events;
    m_platform.pollEvents(events);
    // Injected events follow the platform's own. The list is emptied before any is handled, so an
    // event injected by a handler waits for the next frame.
    std::move(m_injected.begin(), m_injected.end(), std::back_inserter(events));
    m_injected.clear();
    for (auto& e : events) handleEvent(e);

    m_timers->update(now);
    m_transitions->update(now);
    FrameEvent fe{now, m_frameCount};
    m_steps.walk([&](FrameStep& step) {
        step(now);
        return false;
    });
    m_frame.walk([&](FrameListener& fn) {
        fn(fe);
        return false;
    });
    m_completions.drain();
    m_tree->collectGarbage();
    m_scenes->applyPending();
    // Collected again so that objects removed by the scene change are gone before the frame is
    // recorded.
    m_tree->collectGarbage();
    if (m_config.drawEveryFrame) drawIfChanged();
    ++m_frameCount;
}

void Engine::record() {
    m_recorder->start();
    DrawContext dc(*m_recorder, m_scale);
    dc.drawObject(m_tree->stage(), Affine::translate(m_offsetX, m_offsetY) * Affine::scale(m_scale, m_scale),
                  1.0);
}

void Engine::draw() {
    record();
    m_recorder->drawOnto(m_config.clearColor);
    ++m_drawnFrames;
}

// Unlike draw(), this paints only when the new recording differs, but the tree is walked either
// way to find out.
bool Engine::drawIfChanged() {
    record();
    if (!m_recorder->changed()) {
        ++m_skippedFrames;
        return false;
    }
    m_recorder->drawOnto(m_config.clearColor);
    ++m_drawnFrames;
    return true;
}

}  // namespace engine
