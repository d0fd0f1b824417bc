// The protocol every popup follows: it lays out its sprite sheet in the box it is shown in
// (sheetHandler), wires each layer by its name, and when hidden removes its layers, its
// overlay and its texts. A layer whose name is a key of the callbacks calls that callback when
// pressed (the UI kit's press: a touch that began on the layer ends while the layer still holds
// the focus); the popups add their own layer rules in handleLayer. The popup's open and close
// swish plays through the sound module, so the sound switch silences it.
//
// Ownership: the display tree owns the layers, the overlay and the texts; the popup keeps their
// handles, so an object removed by anyone else is simply gone for it. The popup manager owns the
// popup (through its wrapper) from `new` until the frame after it is hidden. A popup that goes
// while shown takes its objects with it, so no layer's listener outlives the popup it calls.
// Failures: a sheet that does not load has said why (sheetHandler); the popup then shows only
// its overlay, which the close of a caller or a new opening removes like any other.
#pragma once

#include <functional>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/engine_fwd.hpp"
#include "foundation/config/app_settings.hpp"
#include "foundation/config/screen_metrics.hpp"
#include "foundation/log/logger.hpp"
#include "ui/sprites/sheet_handler.hpp"

namespace foundation {
class Sound;
class StateStore;
class Fonts;
}  // namespace foundation

namespace ui {

class Ui;
class PopupManager;

// Functions keyed by a layer's name (called with the touch event when the layer is pressed),
// and the outcomes of the parental gate.
struct PopupCallbacks {
    std::map<std::string, std::function<void(const engine::TouchEvent&)>> layers;
    std::function<void()> completed;
    std::function<void()> failed;
};

// What the popups use of the app; all of it outlives the popup manager. sound and fonts may be
// null: popups are then silent and their texts use the renderer's font at a fixed size.
struct PopupParts {
    engine::Engine& engine;
    foundation::Logger& logger;
    foundation::Sound* sound;
    foundation::StateStore& state;
    const foundation::AppSettings& appSettings;
    const foundation::ScreenMetrics& screen;
    const foundation::Fonts* fonts;
    Ui& kit;
    SheetHandler& sheets;
    // The console, for the lines the app prints without the logger.
    std::function<void(const std::string&)> print;
};

// A JSON value as a condition, the way the app reads its switches: anything but null and false.
inline bool truthy(const nlohmann::json& value) {
    return !value.is_null() && !(value.is_boolean() && !value.get<bool>());
}

class Popup {
  public:
    static constexpr const char* kSwish = "lib/popups/audio/swish2.mp3";

    // folder is where the popup module was registered ("lib/popups").
    Popup(PopupManager& manager, PopupParts& parts, std::string folder, std::string name,
          PopupCallbacks callbacks);
    virtual ~Popup();
    Popup(const Popup&) = delete;
    Popup& operator=(const Popup&) = delete;

    const std::string& name() const { return m_name; }
    // The overlay the wrapper made; removed with the popup.
    void setBackground(engine::DisplayObject* background);
    // Builds and shows the popup fitted into width by height around (x, y).
    virtual void show(double width, double height, double x, double y);
    // The swish, then the layers, the overlay and the texts go (each only if still there).
    void hide();
    bool isHidden() const { return m_hidden; }

    engine::Group* popupObject() const;
    engine::Group* imageGrp() const;
    engine::DisplayObject* background() const;

  protected:
    // The layout module's path under the folder, without ".json" ("RatePopup/rate_popup").
    virtual std::string layoutPath() const = 0;
    // Whether show writes the box to the log.
    virtual bool logsBox() const { return true; }
    // The first step for every layer: wires the callback of the layer's name, if any.
    virtual void handleLayer(engine::ImageObject& image, const std::string& layerName);
    void setCallback(engine::ImageObject& image, const std::string& layerName);
    // A press on the layer (the kit's press rule) calls fn with the touch event.
    void onPress(engine::ImageObject& image, std::function<void(const engine::TouchEvent&)> fn);
    // Made on the stage when first asked for; removed with the popup.
    engine::Group& ensureImageGrp();
    void setAlpha(engine::ObjectId id, double alpha) const;

    PopupManager& m_manager;
    PopupParts& m_parts;
    std::string m_folder;
    std::string m_name;
    PopupCallbacks m_callbacks;

  private:
    void removeObjects();
    engine::ObjectId m_popupObject, m_background, m_imageGrp;
    bool m_hidden = false;
};

}  // namespace ui
