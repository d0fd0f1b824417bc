/*
 * Connects the layers of the settings picture to the state store and the sound module. As the
 * layout is built, handleLayer gives each button its press and notes each tick's handle, taking
 * the tick's first alpha from the store. Each later toggle reads the store afresh, writes the
 * opposite value and shows it through the tick's alpha.
 */
#include "ui/popups/app_settings_popup.hpp"

#include "engine/display/image_object.hpp"
#include "engine/engine.hpp"
#include "foundation/audio/sound.hpp"
#include "foundation/persistence/state.hpp"
#include "ui/popups/popup_manager.hpp"

namespace ui {

void AppSettingsPopup::handleLayer(engine::ImageObject& image, const std::string& layerName) {
    // Runs first, so a callback registered under the same layer name is attached ahead of the
    // popup's own press.
    Popup::handleLayer(image, layerName);
    auto& state = m_parts.state;
    const bool musicAvailable = m_parts.sound && m_parts.sound->isMusicAvailable();
    if (layerName == "CloseButton") {
        onPress(image, [this](const engine::TouchEvent&) { hide(); });
    } else if (layerName == "MusicButton") {
        // Without music the button is made invisible rather than removed, and gets no press.
        if (musicAvailable)
            onPress(image, [this](const engine::TouchEvent&) { toggleMusic(); });
        else
            image.alpha = 0;
    } else if (layerName == "MusicTick") {
        m_musicTick = image.handle();
        const auto music = state.get("music");
        // The tick needs both: a stored true without music shows no tick, and the stored value is
        // left as it is.
        image.alpha = truthy(music) && musicAvailable ? 1 : 0;
        m_parts.logger.log("main", "state music = ", music);
        m_parts.logger.log("main", "music available = ", musicAvailable);
    } else if (layerName == "ParentGateButton") {
        if (truthy(m_parts.appSettings.get("kids_game")))
            onPress(image, [this](const engine::TouchEvent&) { toggleParentGate(); });
        else
            image.alpha = 0;
    } else if (layerName == "ParentGateTick") {
        m_parentGateTick = image.handle();
        image.alpha = truthy(state.get("useParentGate")) ? 1 : 0;
    } else if (layerName == "SoundButton") {
        onPress(image, [this](const engine::TouchEvent&) { toggleSound(); });
    } else if (layerName == "SoundTick") {
        m_soundTick = image.handle();
        image.alpha = truthy(state.get("sound")) ? 1 : 0;
    }
}

void AppSettingsPopup::click() const {
    if (m_parts.sound) m_parts.sound->loadAndPlaySound("clicks", "click");
}

void AppSettingsPopup::toggleSound() {
    // Under the old setting: heard when switching off, silent when switching on.
    click();
    const bool on = !truthy(m_parts.state.get("sound"));
    m_parts.state.set("sound", on);
    setAlpha(m_soundTick, on ? 1 : 0);
}

void AppSettingsPopup::toggleMusic() {
    click();
    const bool on = !truthy(m_parts.state.get("music"));
    m_parts.state.set("music", on);
    setAlpha(m_musicTick, on ? 1 : 0);
    // Without a sound module the setting and its tick have still changed; there is just no music
    // to start or stop.
    if (!m_parts.sound) return;
    if (on)
        m_parts.sound->loadAndPlayMusic();
    else
        m_parts.sound->stopMusic();
}

void AppSettingsPopup::toggleParentGate() {
    const bool on = !truthy(m_parts.state.get("useParentGate"));
    // By handle and by the store, not through this popup: the gate may answer after this
    // popup has gone.
    auto& state = m_parts.state;
    auto& tree = m_parts.engine.display();
    const engine::ObjectId tick = m_parentGateTick;
    // Holds the new value and the tick's handle by copy, but the store and the display tree by
    // reference, so those two must outlive the gate popup.
    auto completion = [&state, &tree, tick, on] {
        // If this popup has gone, the tick is not found and is skipped, while the setting is still
        // stored.
        if (auto* t = tree.find(tick); t && !t->isRemoved()) t->alpha = on ? 1 : 0;
        state.set("useParentGate", on);
    };
    if (!on) {
        // Switching the gate off takes a grown-up's answer.
        if (auto* gate = m_manager.newPopup("ParentGatePopup", "parentGate", {.completed = completion})) {
            const auto& s = m_parts.screen;
            // The gate gets a box of nine tenths of the screen, so 1000 by 600 gives 900 by 540,
            // centred.
            gate->show(0.9 * s.w, 0.9 * s.h, s.centerX, s.centerY);
        }
        return;
    }
    click();
    completion();
}

}  // namespace ui
