// The popup manager `PopupManager`: a registry of popup modules by name, filled by start-up,
// and the popups open now. `newPopup` makes an instance of a registered module and wraps it in
// a PopupWrapper, whose `show` first dims the screen with an overlay ("#0f0204" at alpha 0.6,
// w by h, taking every touch and tap) and then shows the popup fitted into the box. Overlay,
// layers and texts lie on the stage above every scene, each later one above the earlier, and
// stay there across scene changes until the popup is hidden. Touches on them go one at a time
// (the overlay is marked exclusive): two keys can never be pressed at once.
//
// Ownership: the manager owns every wrapper from `newPopup` on, and frees a hidden one at the
// next frame (never inside the touch or timer that hid it). A caller keeps the wrapper's id
// and reaches it with find(), which answers null once it is gone; a wrapper pointer is good
// until the frame after its popup is hidden. The manager's modules draw the gate's sums from
// a generator of the manager's own. When the manager goes, the popups still open go with it.
//
// Failures: registering a name no module has logs an error and registers nothing; `newPopup`
// of a name never registered logs "Error: Can't find popup <name>" on channel "PopupManager"
// and gives null.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/startup/services.hpp"
#include "ui/gates/gate_sum.hpp"
#include "ui/popups/popup.hpp"

namespace ui {

using PopupId = uint64_t;

class PopupWrapper {
  public:
    static constexpr const char* kOverlayColor = "#0f0204";
    static constexpr double kOverlayAlpha = 0.6;

    PopupWrapper(PopupParts& parts, PopupId id, std::unique_ptr<Popup> popup);

    PopupId id() const { return m_id; }
    Popup& popup() { return *m_popup; }
    // Dims the screen, shows the popup in width by height around (x, y), and returns a new,
    // empty group the caller may put into its view (it shows nothing; it goes at hide).
    engine::Group* show(double width, double height, double x, double y);
    // Removes the overlay, then hides the popup.
    void hide();
    bool isHidden() const { return m_popup->isHidden(); }
    // A rectangle w by h centred at (w / 2, h / 2); blocking, it takes every touch and tap.
    engine::RectObject* showFullScreenOverlay(const std::string& color, double alpha, bool blocking);
    engine::DisplayObject* background() const;
    void setPopupType(std::string type) { m_popupType = std::move(type); }
    const std::string& popupType() const { return m_popupType; }
    // One fixed debug line on the console.
    void toString() const;

  private:
    PopupParts& m_parts;
    PopupId m_id;
    std::unique_ptr<Popup> m_popup;
    engine::ObjectId m_background, m_returned;
    std::string m_popupType;
};

class PopupManager final : public foundation::PopupService {
  public:
    static constexpr const char* kChannel = "PopupManager";
    // The popup modules the game has, by the names start-up registers.
    using ModuleFactory = std::function<std::unique_ptr<Popup>(
        PopupManager&, PopupParts&, const std::string& folder, std::string popupName, PopupCallbacks)>;

    // gateSeed seeds the generator the parental gate's sums come from.
    PopupManager(PopupParts parts, uint64_t gateSeed);
    ~PopupManager() override;

    // Loads the module called name from the folder; a second registration of a name replaces
    // the first.
    void registerPopup(const std::string& name, const std::string& folder) override;
    PopupWrapper* newPopup(const std::string& name, const std::string& popupName,
                           PopupCallbacks callbacks = {});
    PopupWrapper* find(PopupId id) const;
    // Makes and shows a registered popup with the layer name and the share of the screen the
    // game's screens give it (the rating popup 0.8, the others 0.9), as scripts and tests open
    // popups. Null when there is no such popup (logged).
    PopupWrapper* showAsTheScreensDo(const std::string& name);

    // "folder/name" of every registration, in order.
    const std::vector<std::string>& registered() const { return m_registrations; }
    // Wrappers not yet freed (shown, made or hidden in this frame).
    size_t openCount() const { return m_open.size(); }
    GateRandom& gateRandom() { return m_gateRandom; }
    PopupParts& parts() { return m_parts; }

  private:
    struct Module {
        std::string folder;
        ModuleFactory factory;
    };
    void freeHidden();

    PopupParts m_parts;
    GateRandom m_gateRandom;
    std::map<std::string, ModuleFactory> m_catalogue;
    std::map<std::string, Module> m_registry;
    std::vector<std::string> m_registrations;
    std::vector<std::unique_ptr<PopupWrapper>> m_open;
    PopupId m_nextId = 0;
    engine::Subscription m_frameStep;
};

}  // namespace ui
