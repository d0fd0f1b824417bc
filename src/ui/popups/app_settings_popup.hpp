// The settings popup "AppSettingsPopup": the music, sound and parental-gate switches, each a
// row with a tick mark, and a close button. The switches live in the state store (stored keys
// "music", "sound", "useParentGate") and take effect at once: the music starts or stops, and
// the sound module reads "sound" at every play. The music row shows only when there is music,
// the gate row only for a kids' game (its tick follows useParentGate either way). Switching
// the gate off needs a grown-up: the parental-gate popup opens above this one, and only its
// right answer turns the switch off; switching it on needs nobody.
#pragma once

#include "ui/popups/popup.hpp"

namespace ui {

class AppSettingsPopup final : public Popup {
  public:
    static constexpr const char* kModule = "AppSettingsPopup";
    using Popup::Popup;

    void toggleSound();
    void toggleMusic();
    void toggleParentGate();

  protected:
    std::string layoutPath() const override { return "AppSettingsPopup/app_settings_popup"; }
    void handleLayer(engine::ImageObject& image, const std::string& layerName) override;

  private:
    void click() const;
    engine::ObjectId m_soundTick, m_musicTick, m_parentGateTick;
};

}  // namespace ui
