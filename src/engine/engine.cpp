#include "engine/engine.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

Engine::Engine(Clock& clock, Platform& platform, const Storage& storage, const Log& log, EngineConfig config)
    : m_clock(clock), m_platform(platform), m_storage(storage), m_log(log), m_config(config) {
    m_tree = std::make_unique<DisplayTree>(m_log, &m_storage, &m_platform.renderer());
    m_touch = std::make_unique<TouchDispatcher>(*m_tree);
    m_timers = std::make_unique<Timers>(*m_tree);
    m_transitions = std::make_unique<Transitions>(*m_tree);
    m_scenes = std::make_unique<SceneManager>(*this);
    updateViewport();
}

Engine::~Engine() {
    // Scenes first: their destroy phase may still use the tree and the animations.
    m_scenes.reset();
    // Whatever outlives the engine from here on (a module's scope) finds it gone.
    m_lifetime.reset();
    m_stepIds.clear();
    m_transitions.reset();
    m_timers.reset();
    m_touch.reset();
    m_tree.reset();
}

ListenerId Engine::addFrameStep(FrameStep step) {
    ListenerId id = ++m_nextStepId;
    m_stepIds.emplace(id, m_steps.add(std::move(step)));
    return id;
}

TimerId Engine::performWithDelay(DisplayObject& owner, double delayMs, Timers::Fn fn, int iterations) {
    if (owner.isRemoved()) return {};
    return m_timers->performWithDelay(m_clock.nowMs(), delayMs, std::move(fn), iterations, owner.handle());
}

void Engine::updateViewport() {
    RenderBackend& r = m_platform.renderer();
    double pw = std::max(1, r.outputWidth()), ph = std::max(1, r.outputHeight());
    m_scale = std::min(pw / m_config.contentWidth, ph / m_config.contentHeight);
    m_offsetX = (pw - m_config.contentWidth * m_scale) / 2;
    m_offsetY = (ph - m_config.contentHeight * m_scale) / 2;
    m_actualWidth = pw / m_scale;
    m_actualHeight = ph / m_scale;
    m_tree->setContentScale(m_scale);
}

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
    if (event.type == SystemEventType::ApplicationExit) m_exitRequested = true;
}

void Engine::handleEvent(const PlatformEvent& event) {
    if (auto* t = std::get_if<TouchInput>(&event)) {
        Point p = t->inContentUnits ? Point{t->x, t->y} : pixelsToContent(t->x, t->y);
        m_touch->dispatch(t->phase, p, t->id, m_clock.nowMs());
    } else if (auto* k = std::get_if<KeyEvent>(&event)) {
        bool handled = dispatchKey(*k);
        // An unhandled back key leaves the app, as a phone does.
        if (!handled && k->keyName == "back" && k->phase == KeyPhase::Up)
            dispatchSystem({SystemEventType::ApplicationExit});
    } else if (auto* s = std::get_if<SystemEvent>(&event)) {
        dispatchSystem(*s);
    } else if (auto* rz = std::get_if<ResizeEvent>(&event)) {
        if (rz->pixelWidth > 0 && rz->pixelHeight > 0 &&
            (rz->pixelWidth != m_platform.renderer().outputWidth() ||
             rz->pixelHeight != m_platform.renderer().outputHeight()))
            m_platform.renderer().resizeOutput(rz->pixelWidth, rz->pixelHeight);
        updateViewport();
        m_resize.walk([&](ResizeListener& fn) {
            fn(*rz);
            return false;
        });
    } else if (std::holds_alternative<QuitInput>(event)) {
        dispatchSystem({SystemEventType::ApplicationExit});
    }
}

void Engine::frame() {
    double now = m_clock.nowMs();
    std::vector<PlatformEvent> events;
    m_platform.pollEvents(events);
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
    m_tree->collectGarbage();
    if (m_config.drawEveryFrame) draw();
    ++m_frameCount;
}

namespace {

struct DrawContext {
    RenderBackend& r;
    Affine toPixels;
    double pixelScale;
    std::vector<Vertex> verts;
    std::vector<int> idx;
};

Color withAlpha(Color c, double alpha) {
    c.a = static_cast<float>(c.a * alpha);
    return c;
}

void quad(DrawContext& dc, const Affine& t, Rect box, Color c, TextureId tex, BlendMode blend) {
    Point p[4] = {{box.x, box.y}, {box.x + box.width, box.y}, {box.x + box.width, box.y + box.height},
                  {box.x, box.y + box.height}};
    float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    dc.verts.clear();
    for (int i = 0; i < 4; ++i) {
        Point q = t.apply(p[i]);
        dc.verts.push_back({static_cast<float>(q.x), static_cast<float>(q.y), c, uv[i][0], uv[i][1]});
    }
    dc.r.drawQuad(tex, dc.verts.data(), blend);
}

void roundedRect(DrawContext& dc, const Affine& t, const RectObject& o, Color c) {
    double r = std::min({o.cornerRadius, o.width / 2, o.height / 2});
    if (r <= 0.5) return quad(dc, t, o.localBounds(), c, 0, BlendMode::Normal);
    dc.verts.clear();
    dc.idx.clear();
    Point centre{o.width / 2, o.height / 2};
    auto add = [&](Point p) {
        Point q = t.apply(p);
        dc.verts.push_back({static_cast<float>(q.x), static_cast<float>(q.y), c, 0, 0});
    };
    add(centre);
    const int steps = 6;
    Point corners[4] = {{o.width - r, r}, {o.width - r, o.height - r}, {r, o.height - r}, {r, r}};
    for (int k = 0; k < 4; ++k)
        for (int s = 0; s <= steps; ++s) {
            double a = (k * 90.0 - 90.0 + 90.0 * s / steps) * M_PI / 180.0;
            add({corners[k].x + r * std::cos(a), corners[k].y + r * std::sin(a)});
        }
    int n = static_cast<int>(dc.verts.size()) - 1;
    for (int i = 1; i <= n; ++i) {
        dc.idx.push_back(0);
        dc.idx.push_back(i);
        dc.idx.push_back(i == n ? 1 : i + 1);
    }
    dc.r.drawTriangles(0, dc.verts.data(), static_cast<int>(dc.verts.size()), dc.idx.data(),
                       static_cast<int>(dc.idx.size()), BlendMode::Normal);
}

void drawObject(DrawContext& dc, DisplayObject& o, const Affine& parent, double parentAlpha) {
    if (!o.isVisible || o.alpha <= 0) return;
    double alpha = parentAlpha * std::clamp(o.alpha, 0.0, 1.0);
    Affine t = parent * o.localTransform();
    switch (o.kind()) {
        case DisplayKind::Group: {
            auto& g = static_cast<Group&>(o);
            for (size_t i = 0; i < g.numChildren(); ++i) drawObject(dc, *g.child(i), t, alpha);
            return;
        }
        case DisplayKind::Rect: quad(dc, t, o.localBounds(), withAlpha(o.fill, alpha), 0, BlendMode::Normal); return;
        case DisplayKind::RoundedRect: roundedRect(dc, t, static_cast<RectObject&>(o), withAlpha(o.fill, alpha)); return;
        case DisplayKind::Image: {
            auto& img = static_cast<ImageObject&>(o);
            if (img.texture.id) quad(dc, t, o.localBounds(), withAlpha(o.fill, alpha), img.texture.id, img.blend);
            return;
        }
        case DisplayKind::Text: {
            auto& txt = static_cast<TextObject&>(o);
            TextureInfo tex = txt.texture(dc.pixelScale);
            if (tex.id) quad(dc, t, o.localBounds(), withAlpha(o.fill, alpha), tex.id, BlendMode::Normal);
            return;
        }
    }
}

}  // namespace

void Engine::draw() {
    RenderBackend& r = m_platform.renderer();
    r.beginFrame(m_config.clearColor);
    DrawContext dc{r, Affine::translate(m_offsetX, m_offsetY) * Affine::scale(m_scale, m_scale), m_scale, {}, {}};
    drawObject(dc, m_tree->stage(), dc.toPixels, 1.0);
    r.endFrame();
}

}  // namespace engine
