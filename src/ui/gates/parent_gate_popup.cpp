/*
 * Shows a sum on a popup sheet and turns one key press into completed or failed. show() draws the
 * sum, handleLayer() gives the sheet's layers their texts and press handlers by layer name, and a
 * pressed key passes its name to solve(), which compares it with m_solution as text.
 */
#include "ui/gates/parent_gate_popup.hpp"

#include "engine/display/image_object.hpp"
#include "engine/display/text_object.hpp"
#include "engine/engine.hpp"
#include "foundation/text/fonts.hpp"
#include "ui/popups/popup_manager.hpp"

namespace ui {

// The sum is drawn first because handleLayer() puts m_question onto the sheet, and a question made
// later would not change a text already there.
void ParentGatePopup::show(double width, double height, double x, double y) {
    m_question = createEquation();
    Popup::show(width, height, x, y);
}

std::string ParentGatePopup::createEquation() {
    // Answers run from 2 to 9, so the keys "1" and "10" are never right.
    const GateSum sum = m_manager.gateRandom().draw(kMaxA, kMaxB);
    m_solution = std::to_string(sum.answer());
    return sum.question();
}

void ParentGatePopup::handleLayer(engine::ImageObject& image, const std::string& layerName) {
    Popup::handleLayer(image, layerName);
    ensureImageGrp();
    if (layerName == "TextBackground") {
        createEquationTextObject(image);
    } else if (layerName == "CloseButton") {
        onPress(image, [this](const engine::TouchEvent&) { hide(); });
    } else {
        for (int n = 1; n <= 10; ++n)
            if (layerName == std::to_string(n)) createKeyPad(layerName, image);
    }
}

void ParentGatePopup::addText(const std::string& text, const std::string& sample, double share,
                              engine::ImageObject& image) {
    const auto* fonts = m_parts.fonts;
    const std::string font = fonts ? fonts->defaultFont() : std::string();
    // The layer's own size, before the popup's scale.
    const int size =
        fonts ? fonts->getOptimalSize(font, sample, share * image.width, share * image.height) : 14;
    auto* label = m_parts.engine.display().newText(&ensureImageGrp(),
                                                   {.text = text,
                                                    .x = image.x,
                                                    .y = image.y,
                                                    .font = font,
                                                    .fontSize = static_cast<double>(size > 0 ? size : 1)});
    label->name = text;
}

void ParentGatePopup::createEquationTextObject(engine::ImageObject& image) {
    // The sample is longer than any question, such as "5 + 4", so the font size does not vary with
    // the sum drawn.
    addText(m_question, "10 + 10", 0.6, image);
}

void ParentGatePopup::createKeyPad(const std::string& label, engine::ImageObject& image) {
    addText(label, "111", 0.4, image);
    onPress(image, [this, label](const engine::TouchEvent&) { solve(label); });
}

void ParentGatePopup::solve(const std::string& keypad) {
    if (m_parts.print) m_parts.print(" keypad pressed: " + keypad);
    if (keypad == m_solution)
        completed();
    else
        failed();
}

// The callback runs before this method hides the popup, so it must not count on the popup being
// closed already.
void ParentGatePopup::completed() {
    // Copies: a callback may open or close popups.
    if (auto done = m_callbacks.completed) done();
    hide();
}

void ParentGatePopup::failed() {
    if (auto fail = m_callbacks.failed) fail();
    hide();
}

}  // namespace ui
