// The rating popup "RatePopup": stars, logo and a header as artwork, a rate button that acts
// only through the caller's callbacks (`RateButton`), and a close button that hides it.
#pragma once

#include "ui/popups/popup.hpp"

namespace ui {

class RatePopup final : public Popup {
  public:
    static constexpr const char* kModule = "RatePopup";
    using Popup::Popup;

  protected:
    std::string layoutPath() const override { return "RatePopup/rate_popup"; }
    void handleLayer(engine::ImageObject& image, const std::string& layerName) override {
        Popup::handleLayer(image, layerName);
        if (layerName == "CloseButton") onPress(image, [this](const engine::TouchEvent&) { hide(); });
    }
};

}  // namespace ui
