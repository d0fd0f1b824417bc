// The parental gate as a popup, "ParentGatePopup": a sum (a from 1 to 5, b from 1 to 4,
// drawn anew at every show from the manager's own gate generator) written on the sheet's text
// field, and ten keys "1" to "10" with their digits as texts. One key press decides and closes
// the popup: the right key calls `completed`, any other `failed` (each only when given), and
// then the popup hides; the close button hides it and calls nothing. Keys make no click; the
// open and close swish is the popup's only sound.
//
// The texts lie in imageGrp, made with the first layer, above the sheet's layers; they go with
// the popup. Touches reach the keys one at a time (the overlay is exclusive), so two keys can
// never be pressed at once, and a key of a hidden popup hears nothing more.
#pragma once

#include <map>

#include "ui/gates/gate_sum.hpp"
#include "ui/popups/popup.hpp"

namespace ui {

class ParentGatePopup final : public Popup {
  public:
    static constexpr const char* kModule = "ParentGatePopup";
    // The operands' ranges.
    static constexpr int kMaxA = 5, kMaxB = 4;
    using Popup::Popup;

    void show(double width, double height, double x, double y) override;
    // Draws the operands, sets the solution and gives the question ("a + b").
    std::string createEquation();
    // The key's name: the right one completes, any other fails; either way the popup hides.
    void solve(const std::string& keypad);
    void completed();
    void failed();

    const std::string& solution() const { return m_solution; }
    const std::string& question() const { return m_question; }

  protected:
    std::string layoutPath() const override { return "ParentGatePopup/parent_gate_popup"; }
    bool logsBox() const override { return false; }
    void handleLayer(engine::ImageObject& image, const std::string& layerName) override;

  private:
    void createEquationTextObject(engine::ImageObject& image);
    void createKeyPad(const std::string& label, engine::ImageObject& image);
    // A text at the layer's centre, in the default font at the size that fits sample in the
    // given share of the layer's own (unscaled) size.
    void addText(const std::string& text, const std::string& sample, double share,
                 engine::ImageObject& image);

    std::string m_solution;
    std::string m_question;
};

}  // namespace ui
