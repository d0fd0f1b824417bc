// The UI kit `ui`: icon buttons with the press rule, the touch routine of popup layers, key
// subscriptions, a blocking background, a full-screen overlay, a fit-or-cover resize, the
// immersive switch and the kit's reading of the screen.
//
// Press rule: a button (or a layer through handleTouchEvent) takes the touch focus at "began";
// a "moved" off its box gives the focus back for good; an "ended" while it still holds the
// focus presses it, wherever the finger is. A button fires once in its life unless made with
// latch false, and clicks ("click" of the sound category "clicks") unless made silent.
//
// Keys: from construction on, the kit hears every key. On a key's "down" every handler
// subscribed to that key name runs, and the key counts as taken when any returns true; "up"
// and keys nobody subscribed to are never taken. A handler is the KeyHandler keyHandler made,
// copies included: subscribing it again to the same key adds nothing, and once unsubscribed
// it does not run again, not even later in the walk of the key that removed it. A handler
// subscribed while a key is being handled waits for the next key.
//
// The kit is made once, when start-up registers the popups; it reads lib/ui/uiConfig.json
// then. A missing or unreadable file, or an image name the file does not hold, cannot be
// gone on from: they stop the app through engine::fatal ("UI ASSET CONFIG CANT BE FOUND",
// "Image <name> not found. Bailing out."). Objects the kit makes belong to the display tree
// (the stage when no parent is given); the kit keeps only its key listener and handle-based
// references, so an object removed by someone else is simply gone for it too.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "engine/core/listener_list.hpp"
#include "engine/display/rect_object.hpp"
#include "engine/engine_fwd.hpp"
#include "engine/native/native_services.hpp"
#include "foundation/config/device_info.hpp"
#include "foundation/config/screen_metrics.hpp"
#include "foundation/log/logger.hpp"
#include "ui/kit/icon_button.hpp"

namespace foundation {
class Sound;
}

namespace ui {

// The kit's reading of the screen (refreshGlobalScreenCoordinates), in content units.
struct ScreenCoordinates {
    double w = 0, h = 0, safeW = 0, safeH = 0, centerX = 0, centerY = 0;
    double totalWidth = 0, totalHeight = 0;
    double leftSide = 0, rightSide = 0, topSide = 0, bottomSide = 0;
    double safeLeftSide = 0, safeTopSide = 0;
};

// A key handler with an identity: every copy is the same handler. Made by Ui::keyHandler; a
// default one is no handler and is never subscribed.
class KeyHandler {
  public:
    KeyHandler() = default;
    bool operator()() const { return m_fn && m_fn(); }
    bool operator==(const KeyHandler& other) const { return m_id == other.m_id; }

  private:
    friend class Ui;
    KeyHandler(uint64_t id, std::function<bool()> fn) : m_id(id), m_fn(std::move(fn)) {}
    uint64_t m_id = 0;
    std::function<bool()> m_fn;
};

class Ui {
  public:
    static constexpr const char* kChannel = "ui";
    static constexpr const char* kConfigFile = "lib/ui/uiConfig.json";
    static constexpr const char* kMissingConfig = "UI ASSET CONFIG CANT BE FOUND";
    // The folder of the rectangle-button pictures (the app's global `ui_assets`).
    static constexpr const char* kUiAssets = "lib/ui/assets/";

    // Reads the configuration (see the header comment for its failure) and starts hearing
    // keys. sound may be null: buttons are then silent. screen receives the kit's reading of
    // the screen. All must outlive the kit.
    Ui(engine::Engine& engine, foundation::Logger& logger, foundation::Sound* sound,
       foundation::ScreenMetrics& screen, const foundation::DeviceInfo& device,
       engine::NativeServices& native);
    ~Ui();
    Ui(const Ui&) = delete;
    Ui& operator=(const Ui&) = delete;

    // No icon and no background give an empty group; no handler, a button that takes no touch.
    // noShadow leaves out the drop shadow, latch false lets the button fire at every release.
    IconButton* createIconButton(std::optional<std::string> icon, std::optional<std::string> bg,
                                 PressHandler handler, double width, double height, bool silent = false,
                                 bool noShadow = false, bool latch = true, engine::Group* parent = nullptr);
    // Steps began / moved off / ended / cancelled of the press rule for event.target; calls
    // handler at an "ended" while focused. True for every event taken.
    bool handleTouchEvent(const engine::TouchEvent& event, const PressHandler& handler);
    // Whether the point (stage coordinates, as touch events give them) lies strictly inside the
    // object's box of its own width and height around its position.
    bool onTarget(double x, double y, const engine::DisplayObject& object) const;
    // baseDir followed by the file of the name.
    std::string getIconBg(const std::string& name) const;
    std::string getIconFg(const std::string& name) const;

    // fn runs with no arguments; a true result takes the key.
    KeyHandler keyHandler(std::function<bool()> fn);
    void subscribeKey(const std::string& key, const KeyHandler& handler);
    void unsubscribeKey(const std::string& key, const KeyHandler& handler);
    // "back" and "q".
    void subscribeBackButton(const KeyHandler& handler);
    void unsubscribeBackButton(const KeyHandler& handler);
    // Runs the subscribers of a "down"; what the kit's key listener does.
    bool onKeyEvent(const engine::KeyEvent& event);

    // Defaults x = centerX, y = centerY, width = w, height = h, color "#000000", alpha 0.9;
    // each key of options replaces its default. It takes every touch and tap, even at alpha 0.
    engine::RectObject* createBlockingBackground(const nlohmann::json& options = nullptr);
    // A w by h rectangle over the whole screen, remembered (one slot) until hidden.
    engine::RectObject* showFullScreenOverlay(const std::string& color, double alpha, bool blocking);
    void hideFullScreenOverlay();
    // Fits (or, with cover, fills) the box maxW by maxH keeping the object's aspect; returns
    // new width / old width.
    double resize(engine::DisplayObject& object, double maxW, double maxH, bool cover);
    void refreshGlobalScreenCoordinates();
    // Android only: sticky immersive mode, then the screen is read again.
    void immersiveMode();

    const ScreenCoordinates& coordinates() const { return m_coords; }
    const nlohmann::json& config() const { return m_config; }

  private:
    bool onButtonTouch(IconButton& button, const engine::TouchEvent& event);
    std::string iconPath(const char* table, const std::string& name) const;
    engine::ImageObject* addLayer(IconButton& button, const std::string& file, double width, double height,
                                  double dy);
    engine::RectObject* fullScreenRect(const nlohmann::json& color, double alpha, double x, double y,
                                       double width, double height, bool blocking);

    engine::Engine& m_engine;
    foundation::Logger& m_logger;
    foundation::Sound* m_sound;
    foundation::ScreenMetrics& m_screen;
    const foundation::DeviceInfo& m_device;
    engine::NativeServices& m_native;
    nlohmann::json m_config;
    ScreenCoordinates m_coords;

    // One list per key name, kept for the run (a walk may be going on in it); each handler's
    // ticket is its one entry there.
    struct KeySubscribers {
        engine::ListenerList<KeyHandler> list;
        std::map<uint64_t, engine::Subscription> entries;
    };
    std::map<std::string, std::unique_ptr<KeySubscribers>> m_keys;
    uint64_t m_nextHandler = 0;
    engine::ObjectId m_overlay;
    // Layers that hold the touch focus through handleTouchEvent.
    std::unordered_set<engine::ObjectId> m_focusedLayers;
    engine::Subscription m_keyListener;
};

}  // namespace ui
