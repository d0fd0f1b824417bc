// The GUI kit's widgets: labels and buttons with captions, laid out by their window's flow
// layout (gui_layout.hpp). Each widget is a group of its own kind ("guiLabel", "guiButton")
// whose origin is its centre; the window owns it as a child, and it goes with the window.
//
// A button takes the touch that begins on it (it holds the touch focus) and reports the
// release when that touch ends or is cancelled, wherever the finger then is; it looks pressed
// in between. Its handlers may destroy the window: the button has heard its last event then.
#pragma once

#include <functional>
#include <string>

#include "engine/display/display_tree.hpp"
#include "engine/display/text_object.hpp"
#include "engine/input/press_rule.hpp"
#include "engine/widgets/gui_theme.hpp"

namespace engine {

class TouchDispatcher;

// How wide a widget is: automatic (its natural width), in content units, or a share of the
// window's content width.
struct GuiWidth {
    enum class Kind { Auto, Units, Percent };
    Kind kind = Kind::Auto;
    double value = 0;
    static GuiWidth automatic() { return {}; }
    static GuiWidth units(double v) { return {Kind::Units, v}; }
    static GuiWidth percent(double v) { return {Kind::Percent, v}; }
};

class GuiWidget : public Group {
  public:
    GuiWidget(DisplayTree& tree, GuiWidth widthSpec, bool newLine)
        : Group(tree), m_width(widthSpec), m_newLine(newLine) {}
    bool startsLine() const { return m_newLine; }
    // The size the flow layout gives the widget in a content box contentWidth wide.
    virtual Size naturalSize(double contentWidth) const = 0;
    // Lays the widget out at that size, its centre at (cx, cy) in the window.
    virtual void place(double cx, double cy, double w, double h) = 0;

  protected:
    // The width asked for, or nullopt for automatic.
    std::optional<double> specifiedWidth(double contentWidth) const;

  private:
    GuiWidth m_width;
    bool m_newLine;
};

struct GuiLabelDef {
    std::string name;
    std::string text;
    std::string textAlign = "center";  // "left", "center", "right"
    GuiWidth width = GuiWidth::automatic();
    bool newLine = false;
};

class GuiLabel : public GuiWidget {
  public:
    GuiLabel(DisplayTree& tree, const GuiTheme& theme, GuiLabelDef def);
    const std::string& text() const { return m_text->text(); }
    void setText(std::string text) { m_text->setText(std::move(text)); }

    Size naturalSize(double contentWidth) const override;
    void place(double cx, double cy, double w, double h) override;
    std::string_view kindName() const override { return "guiLabel"; }
    void describe(nlohmann::json& out) const override;

  private:
    TextObject* m_text;
    std::string m_align;
};

struct GuiButtonDef {
    std::string name;
    std::string caption;
    std::string textAlign = "center";
    GuiWidth width = GuiWidth::automatic();
    bool newLine = false;
    std::function<void(const TouchEvent&)> onPress;
    std::function<void(const TouchEvent&)> onRelease;
};

class GuiButton : public GuiWidget {
  public:
    GuiButton(DisplayTree& tree, TouchDispatcher& touch, const GuiTheme& theme, GuiButtonDef def,
              Color normalFill, Color pressedFill, Color textFill);
    const std::string& caption() const { return m_text->text(); }
    bool isPressed() const { return m_press.isFocus; }

    Size naturalSize(double contentWidth) const override;
    void place(double cx, double cy, double w, double h) override;
    std::string_view kindName() const override { return "guiButton"; }
    void describe(nlohmann::json& out) const override;

  private:
    bool onTouch(const TouchEvent& event);
    void showPressed(bool pressed);

    TouchDispatcher& m_touch;
    GuiTheme m_theme;
    RectObject* m_background;
    TextObject* m_text;
    std::string m_align;
    Color m_fill, m_pressedFill;
    PressState m_press;
    std::function<void(const TouchEvent&)> m_onPress, m_onRelease;
};

}  // namespace engine
