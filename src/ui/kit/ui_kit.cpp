/*
 * Builds buttons, rectangles and key subscriptions on the engine's display tree and turns raw
 * touch and key events into presses. An icon button keeps its press state in itself, while an
 * object that goes through handleTouchEvent is remembered by handle in m_focusedLayers; both paths
 * ask onTarget first and then let engine::pressStep decide. Key events enter through the listener
 * added in the constructor and are walked through the list of their key name. The blocking
 * background and the overlay share fullScreenRect and take their default place and size from
 * m_screen, which refreshGlobalScreenCoordinates overwrites.
 */
#include "ui/kit/ui_kit.hpp"

#include <memory>

#include "engine/core/fatal.hpp"
#include "engine/engine.hpp"
#include "engine/input/press_rule.hpp"
#include "engine/input/touch_dispatcher.hpp"
#include "engine/storage/json_file.hpp"
#include "foundation/audio/sound.hpp"
#include "foundation/util/extensions.hpp"

namespace ui {

namespace {

std::string nameOf(const engine::DisplayObject& object) {
    return object.name.empty() ? "nil" : object.name;
}

}  // namespace

Ui::Ui(engine::Engine& engine, foundation::Logger& logger, foundation::Sound* sound,
       foundation::ScreenMetrics& screen, const foundation::DeviceInfo& device,
       engine::NativeServices& native)
    : m_engine(engine),
      m_logger(logger),
      m_sound(sound),
      m_screen(screen),
      m_device(device),
      m_native(native) {
    auto config = engine::readJson(engine.storage(), kConfigFile, engine::BaseDir::Resource);
    // A file whose top level is an array or a plain value counts as missing too, so later lookups
    // can rely on m_config being an object.
    if (!config || !config->is_object()) engine::fatal(engine.log(), kChannel, kMissingConfig);
    m_config = std::move(*config);
    // The callback captures this, so its subscription is a member. Being declared last in the
    // class, it is destroyed before the m_keys map that the callback reads.
    m_keyListener = engine.keyListeners().add([this](const engine::KeyEvent& e) { return onKeyEvent(e); });
}

Ui::~Ui() = default;

// Joins baseDir and the file entry without a separator, so baseDir must bring its own slash: "a/"
// and "b.png" give "a/b.png". Each value is checked for its type before use, and a missing table,
// a missing name or a value that is not a string all fall through to the same fatal call.
std::string Ui::iconPath(const char* table, const std::string& name) const {
    const auto base = m_config.find("baseDir");
    const auto names = m_config.find(table);
    if (base != m_config.end() && base->is_string() && names != m_config.end() && names->is_object()) {
        const auto file = names->find(name);
        if (file != names->end() && file->is_string())
            return base->get<std::string>() + file->get<std::string>();
    }
    engine::fatal(m_engine.log(), kChannel, "Image " + name + " not found. Bailing out.");
}

std::string Ui::getIconBg(const std::string& name) const {
    return iconPath("icon_bg", name);
}

std::string Ui::getIconFg(const std::string& name) const {
    return iconPath("icon_fg", name);
}

engine::ImageObject* Ui::addLayer(IconButton& button, const std::string& file, double width, double height,
                                  double dy) {
    // A picture that does not load leaves its layer out; the display tree has said why.
    return m_engine.display().newImage(&button, {.file = file, .width = width, .height = height, .y = dy});
}

IconButton* Ui::createIconButton(std::optional<std::string> icon, std::optional<std::string> bg,
                                 PressHandler handler, double width, double height, bool silent,
                                 bool noShadow, bool latch, engine::Group* parent) {
    m_logger.log(kChannel, "ui.createIconButton");
    engine::Group* into = parent ? parent : &m_engine.display().stage();
    // The parent takes ownership here and button is only a borrowed pointer. The cast holds
    // because the object inserted was made as an IconButton.
    auto* button = static_cast<IconButton*>(into->insert(std::make_unique<IconButton>(m_engine.display())));
    button->silent = silent;
    button->latch = latch;
    if (bg) {
        // A "sticker" background gets no drop shadow whatever noShadow says. The shadow has to be
        // added before the background to lie beneath it.
        if (*bg != "sticker" && !noShadow)
            button->bgShadow = addLayer(*button, getIconBg("shadow"), width, height, 5);
        button->bg = addLayer(*button, getIconBg(*bg), width, height, 0);
    }
    if (icon) {
        // Only the two star icons have a shadow of their own, and only when they stand without a
        // background.
        if (!bg && (*icon == "yellow_star" || *icon == "grey_star"))
            button->starShadow = addLayer(*button, getIconFg("star_shadow"), width, height, 2);
        button->fg = addLayer(*button, getIconFg(*icon), width, height, 0);
        if (button->fg) button->fg->toFront();
    }
    // The group reports the size of what it holds, as the screens lay it out by.
    engine::Rect bounds = button->localBounds();
    // onTarget tests touches against these stored sizes, so they are set after the last layer is
    // in. A 100 by 100 button whose shadow sits 5 lower measures 105 high, and its touch box
    // reaches 52.5 above and below the origin.
    button->width = bounds.width;
    button->height = bounds.height;
    if (handler) {
        m_logger.log(kChannel, "Adding callback for icon button");
        button->callback = std::move(handler);
        // The listener sits on the very button it captures. It also captures the kit, which
        // therefore has to outlive the buttons it makes.
        button->addTouchListener(
            [this, button](const engine::TouchEvent& e) { return onButtonTouch(*button, e); });
    }
    return button;
}

bool Ui::onButtonTouch(IconButton& button, const engine::TouchEvent& event) {
    const bool onIt = onTarget(event.x, event.y, button);
    m_logger.log(kChannel, "touch " + nameOf(button) + " phase = " + engine::toString(event.phase) +
                               " on target " + (onIt ? "true" : "false"));
    // pressStep works on this local copy of the button's two flags and may change both.
    engine::PressState state{.isFocus = button.isFocus, .pressed = button.pressed};
    const engine::PressStep step =
        engine::pressStep(event, state, {.latch = button.latch}, onIt, m_engine.touch(), button);
    // Written back before the handler runs, since the button may be gone afterwards; from there on
    // only the local step is read.
    button.isFocus = state.isFocus;
    button.pressed = state.pressed;
    if (step.pressed) {
        if (!button.silent) {
            m_logger.debug(kChannel, "SOUND Playing sound");
            if (m_sound) m_sound->loadAndPlaySound("clicks", "click");
        }
        // A copy: the handler may remove the button.
        PressHandler handler = button.callback;
        handler(event);
    }
    return step.taken;
}

// Applies the press rule to an object that has no state of its own. Only the focus is carried from
// one event to the next; a press is not stored, so a layer is not latched the way an icon button
// is.
bool Ui::handleTouchEvent(const engine::TouchEvent& event, const PressHandler& handler) {
    engine::DisplayObject* target = event.target;
    if (!target) return false;
    const bool onIt = onTarget(event.x, event.y, *target);
    m_logger.log(kChannel, std::string("touch phase = ") + engine::toString(event.phase) + " on target " +
                               (onIt ? "true" : "false"));
    engine::PressState state{.isFocus = m_focusedLayers.contains(target->handle())};
    const engine::PressStep step = engine::pressStep(event, state, {}, onIt, m_engine.touch(), *target);
    if (state.isFocus)
        m_focusedLayers.insert(target->handle());
    else
        m_focusedLayers.erase(target->handle());
    // The focus set is already up to date here, and target is not read again once the handler has
    // run.
    if (step.pressed && handler) handler(event);
    return step.taken;
}

bool Ui::onTarget(double x, double y, const engine::DisplayObject& object) const {
    // The object's position in the stage's space, where touch events are.
    engine::Point at{object.x, object.y};
    const engine::Group* stage = &m_engine.display().stage();
    // Parents are applied from the innermost outwards. The walk stops before the stage, because
    // event coordinates are already in the stage's space.
    for (const engine::Group* p = object.parent(); p && p != stage; p = p->parent())
        at = p->localTransform().apply(at);
    const double w = object.width, h = object.height;
    m_logger.log(kChannel, "onTarget obj width ", w);
    m_logger.log(kChannel, "onTarget obj height ", h);
    m_logger.log(kChannel, "onTarget obj x y ", object.x, object.y);
    m_logger.log(kChannel, "onTarget obj local x y ", at.x, at.y);
    m_logger.log(kChannel, "onTarget x y ", x, y);
    // The position is taken as the centre of the box. An object 40 wide at x 10, in a group moved
    // to x 100, lands at 110 and is hit for x between 90 and 130; exactly 90 or 130 misses.
    return at.x - w / 2 < x && x < at.x + w / 2 && at.y - h / 2 < y && y < at.y + h / 2;
}

KeyHandler Ui::keyHandler(std::function<bool()> fn) {
    // Counting up before use makes the first id 1, which leaves 0 as the mark of a default handler
    // that subscribeKey turns away.
    return KeyHandler(++m_nextHandler, std::move(fn));
}

void Ui::subscribeKey(const std::string& key, const KeyHandler& handler) {
    if (handler.m_id == 0) return;
    auto& subscribers = m_keys[key];
    if (!subscribers) subscribers = std::make_unique<KeySubscribers>();
    // Checked before the add, because the arguments of emplace are evaluated even when the id is
    // already there, and the handler would be added to the list a second time.
    if (subscribers->entries.contains(handler.m_id)) return;
    subscribers->entries.emplace(handler.m_id, subscribers->list.add(handler));
}

// A key name or handler that was never subscribed changes nothing. The list stays in m_keys even
// when its last handler leaves.
void Ui::unsubscribeKey(const std::string& key, const KeyHandler& handler) {
    // Dropping the ticket takes the handler out of a walk that is going on as well.
    if (auto it = m_keys.find(key); it != m_keys.end()) it->second->entries.erase(handler.m_id);
}

void Ui::subscribeBackButton(const KeyHandler& handler) {
    subscribeKey("back", handler);
    subscribeKey("q", handler);
}

void Ui::unsubscribeBackButton(const KeyHandler& handler) {
    unsubscribeKey("back", handler);
    unsubscribeKey("q", handler);
}

bool Ui::onKeyEvent(const engine::KeyEvent& event) {
    if (event.phase != engine::KeyPhase::Down) return false;
    auto it = m_keys.find(event.keyName);
    if (it == m_keys.end()) return false;
    bool handled = false;
    // A handler may subscribe to another key during the walk: inserting into the map moves neither
    // its other entries nor the list behind the pointer.
    it->second->list.walk([&handled](const KeyHandler& handler) {
        if (handler()) handled = true;
        return false;  // every handler hears the key
    });
    return handled;
}

engine::RectObject* Ui::fullScreenRect(const nlohmann::json& color, double alpha, double x, double y,
                                       double width, double height, bool blocking) {
    // Views the string inside color without copying it. A colour that is not a string leaves text
    // empty, and hexcolor settles what that means.
    std::optional<std::string_view> text;
    if (color.is_string()) text = color.get_ref<const std::string&>();
    auto* rect = m_engine.display().newRect(
        nullptr, {.x = x,
                  .y = y,
                  .width = width,
                  .height = height,
                  .fill = foundation::toColor(foundation::hexcolor(text, m_logger))});
    rect->alpha = alpha;
    if (blocking) {
        // Hit-testable, so it takes touches even when it cannot be seen.
        rect->isHitTestable = true;
        // Touches and taps arrive as separate events, so both need a listener that reports them as
        // taken.
        rect->addTouchListener([](const engine::TouchEvent&) { return true; });
        rect->addTapListener([](const engine::TapEvent&) { return true; });
    }
    return rect;
}

engine::RectObject* Ui::createBlockingBackground(const nlohmann::json& options) {
    nlohmann::json o = {{"x", m_screen.centerX}, {"y", m_screen.centerY}, {"width", m_screen.w},
                        {"height", m_screen.h},  {"color", "#000000"},    {"alpha", 0.9}};
    if (options.is_object())
        for (const auto& [key, value] : options.items()) {
            if (!o.contains(key)) continue;  // the rectangle has nothing else to set
            // The colour must be a string and the other keys numbers, which keeps the get calls
            // below from throwing. The first half rejects a colour of 5 and an alpha of "0.5"; the
            // second is needed for an alpha of true, which is neither string nor number.
            if ((key == "color") != value.is_string() || (key != "color" && !value.is_number())) {
                m_logger.warning(kChannel, "createBlockingBackground: " + key + " " + value.dump() +
                                               " is not usable; keeping " + o[key].dump());
                continue;
            }
            o[key] = value;
        }
    return fullScreenRect(o["color"], o["alpha"].get<double>(), o["x"].get<double>(), o["y"].get<double>(),
                          o["width"].get<double>(), o["height"].get<double>(), true);
}

engine::RectObject* Ui::showFullScreenOverlay(const std::string& color, double alpha, bool blocking) {
    auto* rect =
        fullScreenRect(color, alpha, m_screen.centerX, m_screen.centerY, m_screen.w, m_screen.h, blocking);
    // Hide the current overlay before showing another: the slot holds the latest handle only, and
    // hideFullScreenOverlay reaches no other.
    m_overlay = rect->handle();
    return rect;
}

void Ui::hideFullScreenOverlay() {
    // The lookup gives null once the overlay has been removed elsewhere or was never shown, so a
    // repeated hide does nothing.
    if (auto* overlay = m_engine.display().find(m_overlay)) overlay->removeSelf();
    m_overlay = {};
}

double Ui::resize(engine::DisplayObject& object, double maxW, double maxH, bool cover) {
    const double oldWidth = object.width;
    // Written as a negated test so that a NaN size is turned away along with zero and negative
    // ones; the divisions below need all four above zero.
    if (!(object.width > 0 && object.height > 0 && maxW > 0 && maxH > 0)) {
        m_logger.warning(kChannel, "resize: cannot fit a ", object.width, "by", object.height, "object into",
                         maxW, "by", maxH, "; left as it is");
        return 1;
    }
    const double r = object.width / object.height;
    // For a 200 by 100 object and a 100 by 100 box, r is 2 and wider is true. Fit then goes by
    // width and gives 100 by 50, returning 0.5; cover goes by height and gives 200 by 100,
    // returning 1.
    const bool wider = maxW / maxH < r;
    // Fit keeps the whole object inside the box; cover fills the box.
    const bool byHeight = wider == cover;
    object.width = byHeight ? maxH * r : maxW;
    object.height = byHeight ? maxH : maxW / r;
    return object.width / oldWidth;
}

void Ui::refreshGlobalScreenCoordinates() {
    const double ox = m_engine.screenOriginX(), oy = m_engine.screenOriginY();
    const double aw = m_engine.actualContentWidth(), ah = m_engine.actualContentHeight();
    ScreenCoordinates& c = m_coords;
    // The desktop has no notch or rounded corners: the safe area is the whole screen.
    c.w = aw;
    c.h = ah;
    c.safeW = aw;
    c.safeH = ah;
    // The origin is negative when the screen shows more than the content area. With content 320
    // wide, origin -20 and 360 actually visible, the centre is 180 - 20 = 160, the total width 320
    // + 40 = 360, and the sides are -20 and 340.
    c.centerX = aw / 2 + ox;
    c.centerY = ah / 2 + oy;
    c.totalWidth = m_engine.contentWidth() - 2 * ox;
    c.totalHeight = m_engine.contentHeight() - 2 * oy;
    c.leftSide = ox;
    c.rightSide = aw + ox;
    c.topSide = oy;
    c.bottomSide = ah + oy;
    c.safeLeftSide = ox;
    c.safeTopSide = oy;
    // Only these four values reach the shared metrics. Rectangles made earlier keep the size they
    // were given.
    m_screen.w = c.w;
    m_screen.h = c.h;
    m_screen.centerX = c.centerX;
    m_screen.centerY = c.centerY;
    m_logger.debug(kChannel, "w, h, safeW, safeH:", c.w, c.h, c.safeW, c.safeH);
    m_logger.debug(kChannel, "centerX, centerY, totalWidth, totalHeight:", c.centerX, c.centerY, c.totalWidth,
                   c.totalHeight);
    m_logger.debug(kChannel,
                   "leftSide, rightSide, topSide, bottomSide, safeLeftSide, safeTopSide:", c.leftSide,
                   c.rightSide, c.topSide, c.bottomSide, c.safeLeftSide, c.safeTopSide);
}

void Ui::immersiveMode() {
    if (!m_device.onAndroid) return;
    // The switch comes first because hiding the system bars can change the visible area that is
    // read next.
    m_native.setImmersiveSticky();
    refreshGlobalScreenCoordinates();
}

}  // namespace ui
