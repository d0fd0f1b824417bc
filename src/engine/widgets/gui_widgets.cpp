/*
 * Builds a label from one text object and a button from a rounded rectangle with a text over it,
 * each inside the widget's own group. A layout pass asks naturalSize() for a size and later hands
 * place() the final box, so a changed text affects the widget's size only at the next pass. A
 * button's touches run through pressStep(), whose state in m_press decides the fill, the handler
 * calls and the pressed flag in describe().
 */
#include "engine/widgets/gui_widgets.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/display/rect_object.hpp"
#include "engine/input/touch_dispatcher.hpp"

namespace engine {

namespace {

// Where a text of width textW sits across a box w wide centred on 0, by its alignment.
double alignedX(const std::string& align, double w, double textW, double inset) {
    // With w 200, textW 60 and inset 10 this gives -60: the text's centre, which puts its left
    // edge at -90, the inset away from the box's edge at -100.
    if (align == "left") return -w / 2 + inset + textW / 2;
    if (align == "right") return w / 2 - inset - textW / 2;
    return 0;
}

}  // namespace

std::optional<double> GuiWidget::specifiedWidth(double contentWidth) const {
    switch (m_width.kind) {
        case GuiWidth::Kind::Units:
            return m_width.value;
        case GuiWidth::Kind::Percent:
            // 30 percent of a content width of 280 is 84. Nothing caps the result at the content
            // width.
            return contentWidth * m_width.value / 100;
        case GuiWidth::Kind::Auto:
            break;
    }
    return std::nullopt;
}

GuiLabel::GuiLabel(DisplayTree& tree, const GuiTheme& theme, GuiLabelDef def)
    : GuiWidget(tree, def.width, def.newLine), m_align(def.textAlign) {
    name = def.name;
    m_text = tree.newText(this, {.text = def.text,
                                 .font = theme.font,
                                 .fontSize = theme.fontSize,
                                 .align = def.textAlign,
                                 .fill = theme.textColor});
}

Size GuiLabel::naturalSize(double contentWidth) const {
    return {specifiedWidth(contentWidth).value_or(m_text->width), m_text->height};
}

void GuiLabel::place(double cx, double cy, double w, double h) {
    (void)h;
    x = cx;
    y = cy;
    width = w;
    height = m_text->height;
    m_text->x = alignedX(m_align, w, m_text->width, 0);
    m_text->y = 0;
}

void GuiLabel::describe(nlohmann::json& out) const {
    out["text"] = text();
}

GuiButton::GuiButton(DisplayTree& tree, TouchDispatcher& touch, const GuiTheme& theme, GuiButtonDef def,
                     Color normalFill, Color pressedFill, Color textFill)
    : GuiWidget(tree, def.width, def.newLine),
      m_touch(touch),
      m_theme(theme),
      m_align(def.textAlign),
      m_fill(normalFill),
      m_pressedFill(pressedFill),
      m_onPress(std::move(def.onPress)),
      m_onRelease(std::move(def.onRelease)) {
    name = def.name;
    m_background = tree.newRect(this, {.cornerRadius = theme.cornerRadius, .fill = normalFill});
    m_text = tree.newText(this, {.text = def.caption,
                                 .font = theme.font,
                                 .fontSize = theme.fontSize,
                                 .align = def.textAlign,
                                 .fill = textFill});
    addTouchListener([this](const TouchEvent& e) { return onTouch(e); });
}

Size GuiButton::naturalSize(double contentWidth) const {
    // A caption 60 wide gives 80 with the stock padding; one 10 wide gives 30 and is raised to 44.
    // A specified width skips this minimum.
    const double natural = std::max(m_theme.minButtonWidth, m_text->width + m_theme.buttonPadding);
    return {specifiedWidth(contentWidth).value_or(natural), m_theme.buttonHeight};
}

void GuiButton::place(double cx, double cy, double w, double h) {
    x = cx;
    y = cy;
    width = w;
    height = h;
    m_background->width = w;
    m_background->height = h;
    // Half the padding goes on each side, so at the automatic width of 80 a text of 60 lands at 0
    // under every alignment.
    m_text->x = alignedX(m_align, w, m_text->width, m_theme.buttonPadding / 2);
    m_text->y = 0;
}

void GuiButton::showPressed(bool pressed) {
    m_background->fill = pressed ? m_pressedFill : m_fill;
}

bool GuiButton::onTouch(const TouchEvent& event) {
    // Held from the touch's start to its end or cancel, wherever the finger goes meanwhile.
    const PressStep step = pressStep(event, m_press, {.slideOff = false}, true, m_touch, *this);
    if (step.began) {
        showPressed(true);
        if (auto press = m_onPress) press(event);
    } else if (step.released) {
        // The fill goes back before the handler runs, because no member may be touched once the
        // handler has returned.
        showPressed(false);
        // A copy: the handler may destroy the window, and the button with it.
        if (auto release = m_onRelease) release(event);
    }
    // step is a local, so this read holds even when a handler has destroyed the button.
    return step.taken;
}

void GuiButton::describe(nlohmann::json& out) const {
    out["caption"] = caption();
    out["pressed"] = m_press.isFocus;
}

}  // namespace engine
