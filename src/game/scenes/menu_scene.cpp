/*
 * Builds the main menu and routes its taps. create makes the pictures, buttons and tile, then
 * layout positions the pictures and buttons, and does so again at a resize; show fades the buttons
 * in and hide removes them. Pictures and groups are kept as handles and looked up before use, so
 * one that is not found is skipped, while the three buttons are raw pointers that must be cleared
 * with their group. Rating and the house ad both pass through throughGate, which runs an action at
 * once or hands it to a popup as its completion callback.
 */
#include "game/scenes/menu_scene.hpp"

#include "foundation/audio/sound.hpp"
#include "foundation/config/app_settings.hpp"
#include "foundation/config/settings.hpp"
#include "foundation/persistence/state.hpp"
#include "foundation/persistence/user_data.hpp"
#include "foundation/text/fonts.hpp"
#include "game/scenes/menu_house_ad.hpp"

namespace game {

using menu::kChannel;

void MenuScene::create(const nlohmann::json& params) {
    (void)params;
    if (auto* analytics = m_ctx.layers.analytics) analytics->scene(kName);
    // Opened before the pictures: the popup lies above every scene whatever comes after.
    const auto* user = m_ctx.userData.get();
    // The flag lives in GameServices, so it outlasts this scene and a later build does not open
    // the popup again. It is set whatever id openPopup returned. Without user data the popup is
    // not considered at all.
    if (user && menu::ratePopupDue(user->rateApp, user->numLaunch, m_parts.game.hasShowRatePopup)) {
        ui::PopupCallbacks callbacks;
        callbacks.layers["RateButton"] =
            scope().guard([this](const engine::TouchEvent&) { startRateFlow(true); });
        m_ratePopup = openPopup("RatePopup", "rate", std::move(callbacks), 0.8);
        m_parts.game.hasShowRatePopup = true;
    }
    buildBackground();
    buildButtons();
    askForHouseAd();
    // Start-up's resize handler runs first (it was added first): the screen figures are the new ones.
    scope().hold(m_ctx.engine.resizeListeners().add([this](const engine::ResizeEvent&) { layout(); }));
    // Has to follow the builds, because it works through the handles and pointers they set.
    layout();
}

void MenuScene::show(engine::ScenePhase phase, const nlohmann::json& params) {
    (void)params;
    if (phase != engine::ScenePhase::Did) return;
    // The group is built with alpha 0, so this transition is what makes the buttons visible.
    if (auto* group = buttons()) scope().transitionTo(*group, {.time = 500, .delay = 250, .alpha = 1});
    if (m_ctx.sound) m_ctx.sound->loadAndPlayMusic();
    m_ctx.engine.scenes().removeHidden();
}

void MenuScene::hide(engine::ScenePhase phase) {
    if (phase != engine::ScenePhase::Will) return;
    if (auto* group = buttons()) group->removeSelf();
    // Removing the group takes its buttons with it, so the pointers are cleared together with it;
    // layout tests them for null.
    m_play = m_settings = m_rate = nullptr;
}

engine::Group* MenuScene::buttons() const {
    return m_ctx.engine.display().find<engine::Group>(m_buttons);
}

void MenuScene::buildBackground() {
    auto& display = m_ctx.engine.display();
    const auto& st = m_ctx.engine.scenes().state();
    // The object test comes first because value() throws on other JSON types. Only a
    // backgroundSplash of exactly true counts, and a bgFile that is missing or not a string falls
    // back to the floor picture.
    const bool splash = st.is_object() && st.value("backgroundSplash", nlohmann::json()) == true;
    const std::string bgFile = st.is_object() && st.value("bgFile", nlohmann::json()).is_string()
                                   ? st["bgFile"].get<std::string>()
                                   : std::string("Resource/Images/Backgrounds/floor.jpg");
    const auto m = menu::menuLayout(m_ctx.screen.w, m_ctx.screen.h, splash, bgFile);
    auto image = [&](const menu::Placed& p) {
        auto* obj = display.newImage(view(), {.file = p.image, .width = p.width, .height = p.height});
        // Keeps what follows the last slash, so "Resource/Images/Backgrounds/floor.jpg" is named
        // "floor.jpg". A path without a slash stays whole, since npos + 1 wraps to 0.
        obj->name = p.image.substr(p.image.rfind('/') + 1);
        return obj->handle();
    };
    m_background = image(m.background);
    if (m.drawPolaroids)
        for (size_t i = 0; i < m.polaroids.size(); ++i) m_polaroids[i] = image(m.polaroids[i]);
}

void MenuScene::buildButtons() {
    auto& engine = m_ctx.engine;
    auto* group = engine.display().newGroup(view());
    group->name = "buttons";
    group->alpha = 0;
    m_buttons = group->handle();
    // Button sides follow the screen height alone: at a height of 700 the play button asks for 200
    // and the other two for 100.
    const double h = m_ctx.screen.h;
    m_play = m_parts.kit.createIconButton(
        "play", "blue", [&engine](const engine::TouchEvent&) { engine.scenes().gotoScene(kChooser); },
        2 * h / 7, 2 * h / 7, false, false, true, group);
    m_play->name = "play";
    m_settings = m_parts.kit.createIconButton(
        "settings", "yellow",
        [this](const engine::TouchEvent&) { openPopup("AppSettingsPopup", "appSettings", {}, 0.9); }, h / 7,
        h / 7, true, false, false, group);
    m_settings->name = "settings";
    m_rate = m_parts.kit.createIconButton(
        "star", "yellow", [this](const engine::TouchEvent&) { startRateFlow(false); }, h / 7, h / 7, true,
        false, false, group);
    m_rate->name = "rate";
}

void MenuScene::askForHouseAd() {
    std::optional<nlohmann::json> record;
    if (m_parts.ads) record = m_parts.ads->showNativeAd("HOUSE");
    // The object test also protects the tile builder and openHouseAd, whose value() calls throw on
    // any other JSON type.
    if (!record || !record->is_object()) {
        m_ctx.logger.debug(kChannel, "Couldn't find an app to show");
        return;
    }
    MenuTileText label;
    label.text = "more_games";
    if (m_parts.translation)
        label.text = m_parts.translation->translate("more_games", "more_games").value_or("");
    label.font = foundation::getFont(m_ctx.fonts.get());
    // Without a fonts service the size stays at the label's default of 14.
    if (m_ctx.fonts) label.fontSize = m_ctx.fonts->getOptimalSize(label.font, label.text, 90.0);
    auto* tile = buildMenuHouseAdTile(m_ctx.engine.display(), *view(), *record, label, m_ctx.screen.w,
                                      m_ctx.screen.h, m_ctx.logger);
    if (!tile) return;
    m_tile = tile->handle();
    // The listener keeps its own copy of the record, because the local one ends with this
    // function.
    tile->addTapListener([this, r = *record](const engine::TapEvent&) {
        openHouseAd(r);
        return true;
    });
}

engine::Group* MenuScene::houseAdTile() const {
    return m_ctx.engine.display().find<engine::Group>(m_tile);
}

// A focused record opens its link; any other goes to the more-games scene, with this scene's name
// as previousScene. The action owns its url and refers to neither the record nor the scene,
// because behind the gate it runs only after this call has returned.
void MenuScene::openHouseAd(const nlohmann::json& record) {
    const bool focused = record.value("isFocused", false) == true;
    auto& engine = m_ctx.engine;
    auto& native = m_ctx.native;
    auto& logger = m_ctx.logger;
    std::function<void()> action;
    if (focused) {
        // The catalogue's link as it comes, "market://" and all: the store app takes it.
        const auto link = record.value("link", nlohmann::json());
        action = [&native, &logger, url = link.is_string() ? link.get<std::string>() : std::string()] {
            // A missing or non-string link arrives here as an empty string and is logged without
            // asking the platform to open it.
            if (url.empty() || !native.openUrl(url))
                logger.warning(kChannel, "the house ad's link did not open");
        };
    } else {
        action = [&engine] { engine.scenes().gotoScene(kMoreGames, {{"previousScene", kName}}); };
    }
    if (!throughGate(std::move(action)))
        m_ctx.logger.warning(kChannel, "no parental gate to ask: the house ad stays closed");
}

void MenuScene::layout() {
    auto& display = m_ctx.engine.display();
    const auto& screen = m_ctx.screen;
    // Only positions and rotations are taken from this result; the sizes stay as they were built.
    const auto m = menu::menuLayout(screen.w, screen.h, false, {});
    auto place = [&display](engine::ObjectId id, const menu::Placed& p) {
        if (auto* obj = display.find(id)) {
            obj->x = p.x;
            obj->y = p.y;
            obj->rotation = p.rotation;
        }
    };
    place(m_background, m.background);
    for (size_t i = 0; i < m_polaroids.size(); ++i) place(m_polaroids[i], m.polaroids[i]);
    auto button = [](ui::IconButton* b, const menu::ButtonPlace& p) {
        if (!b) return;
        b->x = p.x;
        b->y = p.y;
    };
    button(m_play, m.play);
    button(m_settings, m.settings);
    button(m_rate, m.rate);
}

// share is a fraction of each screen side: 0.9 on a 1000 by 600 screen asks for 900 by 540. A
// nonzero id says that the manager made the popup; the group is inserted only if show returned
// one.
ui::PopupId MenuScene::openPopup(const std::string& module, const std::string& popupName,
                                 ui::PopupCallbacks callbacks, double share) {
    if (!m_parts.popups) {
        m_ctx.logger.warning(kChannel, "no popup manager: " + module + " does not open");
        return 0;
    }
    auto* wrapper = m_parts.popups->newPopup(module, popupName, std::move(callbacks));
    if (!wrapper) return 0;
    const auto& s = m_ctx.screen;
    if (auto* group = wrapper->show(share * s.w, share * s.h, s.centerX, s.centerY)) view()->insert(*group);
    return wrapper->id();
}

// True means that the gate popup was made or that the action has already run, not that the action
// succeeded. With no state object the gate counts as off.
bool MenuScene::throughGate(std::function<void()> action) {
    if (m_ctx.state && m_ctx.state->get("useParentGate") == true) {
        ui::PopupCallbacks callbacks;
        callbacks.completed = scope().guard(std::move(action));
        return openPopup("ParentGatePopup", "parentGate", std::move(callbacks), 0.9) != 0;
    }
    if (m_ctx.sound) m_ctx.sound->loadAndPlaySound("clicks", "click");
    action();
    return true;
}

void MenuScene::startRateFlow(bool fromRatePopup) {
    if (!throughGate([this] { completeRating(); }))
        m_ctx.logger.warning(kChannel, "no parental gate to ask: the store page stays closed");
    // The rating popup is hidden without waiting for the gate's answer, and also when the gate
    // could not open. It is found by id, so one that no longer exists is skipped.
    if (!fromRatePopup || !m_parts.popups) return;
    if (auto* rating = m_parts.popups->find(m_ratePopup)) rating->hide();
}

void MenuScene::completeRating() {
    if (m_ctx.state) m_ctx.state->set("hasRatedGame", true);
    // The conditional yields a temporary, and binding it to a const reference keeps it alive to
    // the end of the function.
    const auto& appSettings = m_ctx.appSettings ? m_ctx.appSettings->table() : nlohmann::json();
    const auto target = menu::rateTargetFor(m_ctx.device.platform, appSettings, m_parts.hosts);
    if (auto* analytics = m_ctx.layers.analytics)
        analytics->event("MenuScene", "onRateGame",
                         target.packageName.empty() ? nlohmann::json() : nlohmann::json(target.packageName));
    openStorePage(target);
}

void MenuScene::openStorePage(const menu::RateTarget& target) {
    // This kind must be handled before the url is looked at, since it opens a popup and needs no
    // address.
    if (target.kind == menu::RateTarget::Kind::RatingPopup) {
        m_parts.storeRating.showRatingPopup(target.ratingPopup);
        return;
    }
    m_ctx.logger.debug(kChannel, "URL", target.url);
    if (target.url.empty()) {
        // Said as a warning: a build for a store that names no page is worth seeing in any run.
        m_ctx.logger.warning(kChannel,
                             "no store page for platform " + m_ctx.device.platformText() + ": nothing opens");
        return;
    }
    if (!m_ctx.native.openUrl(target.url))
        m_ctx.logger.warning(kChannel, "the store page did not open: " + target.url);
}

}  // namespace game
