/*
 * Turns a registered popup name into a popup over a dimmed screen and frees it after it is hidden.
 * Registration copies a factory from a fixed catalogue into the registry; newPopup looks the name
 * up there, so registration must come first, and keeps the built popup in a wrapper in m_open.
 * Showing the wrapper lays the overlay, then the popup over it, and the frame step later drops
 * wrappers whose popup reports itself hidden. The wrappers refer to the manager's own m_parts.
 */
#include "ui/popups/popup_manager.hpp"

#include <algorithm>

#include "engine/display/rect_object.hpp"
#include "engine/engine.hpp"
#include "engine/input/touch_dispatcher.hpp"
#include "foundation/util/extensions.hpp"
#include "ui/gates/parent_gate_popup.hpp"
#include "ui/popups/app_settings_popup.hpp"
#include "ui/popups/rate_popup.hpp"

namespace ui {

namespace {

// T must take the constructor arguments of Popup, as RatePopup does by inheriting its constructor.
// The lambda captures nothing, so one factory serves any number of popups.
template <class T>
PopupManager::ModuleFactory factoryOf() {
    return [](PopupManager& manager, PopupParts& parts, const std::string& folder, std::string popupName,
              PopupCallbacks callbacks) -> std::unique_ptr<Popup> {
        return std::make_unique<T>(manager, parts, folder, std::move(popupName), std::move(callbacks));
    };
}

}  // namespace

PopupWrapper::PopupWrapper(PopupParts& parts, PopupId id, std::unique_ptr<Popup> popup)
    : m_parts(parts), m_id(id), m_popup(std::move(popup)) {}

// Creation order is drawing order: the empty group, the overlay, then the popup's layers. An
// overlay made after the layers would dim them and take their touches.
engine::Group* PopupWrapper::show(double width, double height, double x, double y) {
    engine::Group* returned = m_parts.engine.display().newGroup();
    m_returned = returned->handle();
    engine::RectObject* overlay = showFullScreenOverlay(kOverlayColor, kOverlayAlpha, true);
    m_background = overlay->handle();
    m_popup->setBackground(overlay);
    m_popup->show(width, height, x, y);
    return returned;
}

void PopupWrapper::hide() {
    auto& tree = m_parts.engine.display();
    // Both objects are looked up by id, so one already removed elsewhere is skipped.
    for (engine::ObjectId id : {m_background, m_returned})
        if (auto* obj = tree.find(id); obj && !obj->isRemoved()) obj->removeSelf();
    m_popup->hide();
}

engine::RectObject* PopupWrapper::showFullScreenOverlay(const std::string& color, double alpha,
                                                        bool blocking) {
    const double w = m_parts.screen.w, h = m_parts.screen.h;
    auto* rect = m_parts.engine.display().newRect(
        nullptr, {.x = w / 2,
                  .y = h / 2,
                  .width = w,
                  .height = h,
                  .fill = foundation::toColor(foundation::hexcolor(color, m_parts.logger))});
    rect->alpha = alpha;
    rect->name = "popupOverlay";
    if (blocking) {
        rect->isHitTestable = true;
        rect->addTouchListener([](const engine::TouchEvent&) { return true; });
        rect->addTapListener([](const engine::TapEvent&) { return true; });
        // Whatever is touched while a popup is up goes one touch at a time.
        m_parts.engine.touch().setExclusiveTouch(*rect);
    }
    return rect;
}

engine::DisplayObject* PopupWrapper::background() const {
    auto* obj = m_parts.engine.display().find(m_background);
    return obj && !obj->isRemoved() ? obj : nullptr;
}

void PopupWrapper::toString() const {
    if (m_parts.print) m_parts.print("PopupWrapper");
}

PopupManager::PopupManager(PopupParts parts, uint64_t gateSeed)
    : m_parts(std::move(parts)), m_gateRandom(gateSeed) {
    m_catalogue = {{"AppSettingsPopup", factoryOf<AppSettingsPopup>()},
                   {"RatePopup", factoryOf<RatePopup>()},
                   {"ParentGatePopup", factoryOf<ParentGatePopup>()}};
    m_frameStep = m_parts.engine.frameSteps().add([this](double) { freeHidden(); });
}

PopupManager::~PopupManager() {
    // The popups' listeners call into their instances: the objects go first.
    m_open.clear();
}

void PopupManager::registerPopup(const std::string& name, const std::string& folder) {
    auto it = m_catalogue.find(name);
    if (it == m_catalogue.end()) {
        m_parts.logger.error(kChannel, "Error: no popup module " + name + " in " + folder);
        return;
    }
    // A repeated name overwrites its registry entry while the list still grows: RatePopup
    // registered twice from lib/popups leaves one module and two entries "lib/popups/RatePopup".
    m_registry[name] = {folder, it->second};
    m_registrations.push_back(folder + "/" + name);
}

PopupWrapper* PopupManager::newPopup(const std::string& name, const std::string& popupName,
                                     PopupCallbacks callbacks) {
    auto it = m_registry.find(name);
    if (it == m_registry.end()) {
        m_parts.logger.error(kChannel, "Error: Can't find popup " + name);
        return nullptr;
    }
    auto popup = it->second.factory(*this, m_parts, it->second.folder, popupName, std::move(callbacks));
    // Ids start at 1, since the counter is raised before use. m_open holds pointers, so its growth
    // does not move the wrappers callers point to.
    m_open.push_back(std::make_unique<PopupWrapper>(m_parts, ++m_nextId, std::move(popup)));
    return m_open.back().get();
}

PopupWrapper* PopupManager::showAsTheScreensDo(const std::string& name) {
    const bool rate = name == "RatePopup";
    const std::string popupName = rate ? "rate" : name == "AppSettingsPopup" ? "appSettings" : "parentGate";
    PopupWrapper* popup = newPopup(name, popupName);
    if (!popup) return nullptr;
    const auto& screen = m_parts.screen;
    // On a screen of 1000 by 600 the rating popup gets a box of 800 by 480, the others 900 by 540.
    const double share = rate ? 0.8 : 0.9;
    popup->show(share * screen.w, share * screen.h, screen.centerX, screen.centerY);
    return popup;
}

// A hidden wrapper may still wait in m_open to be freed; skipping it makes its id stop answering
// at once.
PopupWrapper* PopupManager::find(PopupId id) const {
    for (const auto& w : m_open)
        if (w->id() == id && !w->isHidden()) return w.get();
    return nullptr;
}

// Waiting for the frame step keeps a popup alive while its own listener runs: the close button of
// RatePopup calls hide() from a lambda that holds the popup's this.
void PopupManager::freeHidden() {
    std::erase_if(m_open, [](const std::unique_ptr<PopupWrapper>& w) { return w->isHidden(); });
}

}  // namespace ui
