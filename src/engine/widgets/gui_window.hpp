// A window of the GUI widget kit: a framed panel with a caption bar, an optional close button
// and a content box in which labels and buttons flow (gui_layout.hpp), `margin` from the frame.
// The window is a group of its own kind ("guiWindow") on the stage, its origin at its top-left
// corner; the kit (gui_kit.hpp) makes, finds and destroys it by its name, and with it the
// widgets it holds.
//
// A window takes every touch on it, so nothing below hears one; pressing, dragging across and
// releasing it call the window's handlers. Windows stay where they are laid out: the kit does
// not drag them. Its height is automatic (the caption, the lines of widgets and the margins,
// at least minHeight) unless the definition gives one.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/display/display_tree.hpp"
#include "engine/display/text_object.hpp"
#include "engine/widgets/gui_theme.hpp"
#include "engine/widgets/gui_widgets.hpp"

namespace engine {

class GuiKit;

struct GuiWindowDef {
    std::string name;
    std::string caption;
    std::string captionAlign = "center";
    // Centred on the screen on an axis, or at x / y (the top-left corner, stage coordinates).
    bool centerX = true, centerY = true;
    double x = 0, y = 0;
    double width = 300;
    std::optional<double> height;  // unset: automatic
    double minHeight = 50;
    double margin = 10;
    double fadeInMs = 0;
    // A modal window lays the kit's modal layer under itself, which takes every touch outside it.
    bool modal = false;
    bool closeButton = false;
    std::function<void()> onPress, onDrag, onRelease;
};

class GuiWindow : public Group {
  public:
    GuiWindow(DisplayTree& tree, GuiKit& kit, GuiWindowDef def);

    const std::string& windowName() const { return m_def.name; }
    const std::string& caption() const { return m_caption->text(); }
    // The widgets go into the content box in the order they are added; the window is laid out
    // again after each.
    GuiLabel* addLabel(GuiLabelDef def);
    GuiButton* addButton(GuiButtonDef def);
    // Places the widgets, sizes the frame and centres the window again where it is centred.
    void layout();
    // The close button, when the window has one.
    GuiButton* closeButton() const { return m_close; }
    const std::vector<GuiWidget*>& widgets() const { return m_widgets; }
    double contentWidth() const { return m_def.width - 2 * m_def.margin; }

    std::string_view kindName() const override { return "guiWindow"; }
    void describe(nlohmann::json& out) const override;

  private:
    bool onTouch(const TouchEvent& event);

    GuiKit& m_kit;
    GuiWindowDef m_def;
    RectObject* m_frame;
    RectObject* m_body;
    TextObject* m_caption;
    GuiButton* m_close = nullptr;
    std::vector<GuiWidget*> m_widgets;
    PressState m_held;
};

}  // namespace engine
