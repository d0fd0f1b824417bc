/*
 * Opens, finds and closes named windows on the stage, each with an optional touch-blocking layer
 * beneath it. The map from name to a pair of handles is the only record kept; every use resolves a
 * handle through the display tree again, so an object removed elsewhere reads as absent.
 * createWindow goes through destroyWindow first, which is what keeps a name to one window.
 */
#include "engine/widgets/gui_kit.hpp"

#include "engine/display/rect_object.hpp"
#include "engine/engine.hpp"
#include "engine/input/touch_dispatcher.hpp"

namespace engine {

namespace {

// Removed objects stay findable until the frame frees them; for the kit they are gone.
template <class T = DisplayObject>
T* live(const DisplayTree& tree, ObjectId id) {
    T* obj = tree.find<T>(id);
    return obj && !obj->isRemoved() ? obj : nullptr;
}

}  // namespace

GuiKit::GuiKit(Engine& engine, GuiTheme theme) : m_engine(engine), m_theme(std::move(theme)) {}

// Windows are created with a reference to this kit, so they are removed before it goes. The engine
// must still be alive at this point.
GuiKit::~GuiKit() {
    for (const auto& [name, open] : m_open)
        for (ObjectId id : {open.window, open.modal})
            if (auto* obj = live(m_engine.display(), id)) obj->removeSelf();
}

// Falls back to the configured content size while the actual one is not known, that is, zero or
// negative.
Rect GuiKit::screenBox() const {
    double w = m_engine.actualContentWidth(), h = m_engine.actualContentHeight();
    if (w <= 0 || h <= 0) {
        w = m_engine.contentWidth();
        h = m_engine.contentHeight();
    }
    const Point topLeft =
        m_engine.display().stage().contentToLocal({m_engine.screenOriginX(), m_engine.screenOriginY()});
    return {topLeft.x, topLeft.y, w, h};
}

Point GuiKit::screenCentre() const {
    const Rect box = screenBox();
    // The box need not start at zero: one at x -40 and 400 wide has its centre at 160.
    return {box.x + box.width / 2, box.y + box.height / 2};
}

// The layer is inserted before the window, which puts the window above it.
GuiWindow* GuiKit::createWindow(GuiWindowDef def) {
    destroyWindow(def.name);
    DisplayTree& tree = m_engine.display();
    Open open;
    if (def.modal) {
        const Rect box = screenBox();
        auto* layer = tree.newRect(nullptr, {.x = box.x + box.width / 2,
                                             .y = box.y + box.height / 2,
                                             .width = box.width,
                                             .height = box.height,
                                             .fill = m_theme.modalColor});
        layer->name = def.name + " modal";
        layer->alpha = 0;
        // Seen or not, it takes every touch outside the window.
        layer->isHitTestable = true;
        layer->addTouchListener([](const TouchEvent&) { return true; });
        layer->addTapListener([](const TapEvent&) { return true; });
        m_engine.transitionTo(*layer, {.time = m_theme.modalFadeMs, .alpha = m_theme.modalAlpha});
        m_engine.touch().setExclusiveTouch(*layer);
        open.modal = layer->handle();
    }
    const double fadeMs = def.fadeInMs;
    // Copied out, like the fade time, because def is moved into the window below while the name is
    // still needed as the map key.
    const std::string name = def.name;
    auto* window = static_cast<GuiWindow*>(
        tree.stage().insert(std::make_unique<GuiWindow>(tree, *this, std::move(def))));
    if (fadeMs > 0) {
        window->alpha = 0;
        m_engine.transitionTo(*window, {.time = fadeMs, .alpha = 1});
    }
    m_engine.touch().setExclusiveTouch(*window);
    open.window = window->handle();
    m_open[name] = open;
    return window;
}

GuiWindow* GuiKit::getWindow(const std::string& name) const {
    auto it = m_open.find(name);
    return it == m_open.end() ? nullptr : live<GuiWindow>(m_engine.display(), it->second.window);
}

RectObject* GuiKit::modalLayer(const std::string& name) const {
    auto it = m_open.find(name);
    return it == m_open.end() ? nullptr : live<RectObject>(m_engine.display(), it->second.modal);
}

// Answers for the window alone. If something else already removed it, its layer is still taken
// away here, but the result is false.
bool GuiKit::destroyWindow(const std::string& name) {
    auto it = m_open.find(name);
    if (it == m_open.end()) return false;
    const Open open = it->second;
    // The entry goes before the objects do, so anything that removal sets off finds the name
    // already closed. The handles were copied for that reason.
    m_open.erase(it);
    bool wasOpen = false;
    for (ObjectId id : {open.window, open.modal})
        if (auto* obj = live(m_engine.display(), id)) {
            wasOpen = wasOpen || id == open.window;
            obj->removeSelf();
        }
    return wasOpen;
}

}  // namespace engine
