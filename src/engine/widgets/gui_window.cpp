/*
 * Assembles a window from a frame, a body, a caption and an optional close button, and computes
 * all their places in layout() from the definition and the theme. An added widget becomes a child
 * of the group and is also listed in m_widgets, which sets the flow order, and then the whole
 * window is laid out again. The close button is a child that stays out of m_widgets, so the flow
 * leaves it alone.
 */
#include "engine/widgets/gui_window.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/display/rect_object.hpp"
#include "engine/engine.hpp"
#include "engine/input/touch_dispatcher.hpp"
#include "engine/widgets/gui_kit.hpp"
#include "engine/widgets/gui_layout.hpp"

namespace engine {

namespace {

// Scales the colour to three quarters and keeps its alpha: a red of 0.84 becomes 0.63. The close
// button uses it as its pressed fill.
Color darker(Color c) {
    return {c.r * 0.75f, c.g * 0.75f, c.b * 0.75f, c.a};
}

}  // namespace

GuiWindow::GuiWindow(DisplayTree& tree, GuiKit& kit, GuiWindowDef def)
    : Group(tree), m_kit(kit), m_def(std::move(def)) {
    const GuiTheme& theme = kit.theme();
    name = m_def.name;
    // The frame is made before the body so that the body lies over it; what the body leaves
    // uncovered shows as the caption bar and the border.
    m_frame = tree.newRect(this, {.cornerRadius = theme.cornerRadius, .fill = theme.captionColor});
    m_body = tree.newRect(this, {.cornerRadius = theme.cornerRadius, .fill = theme.windowColor});
    m_caption = tree.newText(this, {.text = m_def.caption,
                                    .font = theme.font,
                                    .fontSize = theme.captionFontSize,
                                    .align = m_def.captionAlign,
                                    .fill = theme.captionTextColor});
    if (m_def.closeButton) {
        m_close = static_cast<GuiButton*>(insert(std::make_unique<GuiButton>(
            tree, kit.engine().touch(), theme,
            GuiButtonDef{.name = "close",
                         .caption = "\u00d7",
                         .onRelease = [this](const TouchEvent&) { m_kit.destroyWindow(m_def.name); }},
            theme.closeColor, darker(theme.closeColor), theme.captionTextColor)));
    }
    addTouchListener([this](const TouchEvent& e) { return onTouch(e); });
    layout();
}

GuiLabel* GuiWindow::addLabel(GuiLabelDef def) {
    auto* label =
        static_cast<GuiLabel*>(insert(std::make_unique<GuiLabel>(tree(), m_kit.theme(), std::move(def))));
    m_widgets.push_back(label);
    layout();
    return label;
}

GuiButton* GuiWindow::addButton(GuiButtonDef def) {
    const GuiTheme& theme = m_kit.theme();
    auto* button = static_cast<GuiButton*>(insert(
        std::make_unique<GuiButton>(tree(), m_kit.engine().touch(), theme, std::move(def), theme.buttonColor,
                                    theme.buttonPressedColor, theme.buttonTextColor)));
    m_widgets.push_back(button);
    layout();
    return button;
}

void GuiWindow::layout() {
    const GuiTheme& theme = m_kit.theme();
    const double w = m_def.width, margin = m_def.margin, captionH = theme.captionHeight;
    std::vector<FlowItem> items;
    items.reserve(m_widgets.size());
    for (const GuiWidget* widget : m_widgets) {
        const Size s = widget->naturalSize(contentWidth());
        items.push_back({s.width, s.height, widget->startsLine()});
    }
    const FlowResult flow = flowLayout(items, contentWidth(), theme.spacing);
    const double h = m_def.height.value_or(std::max(m_def.minHeight, captionH + 2 * margin + flow.height));
    // The rectangles are matched to the widgets by index and start at the content box's corner,
    // while place() wants centres in the window. A first button of 80 by 44 lands at (50, 66).
    for (size_t i = 0; i < m_widgets.size(); ++i) {
        const Rect& r = flow.rects[i];
        m_widgets[i]->place(margin + r.x + r.width / 2, captionH + margin + r.y + r.height / 2, r.width,
                            r.height);
    }
    width = w;
    height = h;
    m_frame->x = w / 2;
    m_frame->y = h / 2;
    m_frame->width = w;
    m_frame->height = h;
    // For a height of 98 the body is 62 high and spans 34 to 96, leaving the border of 2 below it.
    // The floor of 0 covers a fixed height smaller than the caption bar.
    const double bodyH = std::max(0.0, h - captionH - theme.border);
    m_body->x = w / 2;
    m_body->y = captionH + bodyH / 2;
    m_body->width = std::max(0.0, w - 2 * theme.border);
    m_body->height = bodyH;
    const double closeRoom = m_close ? captionH : 0;
    const double tw = m_caption->width;
    m_caption->y = captionH / 2;
    // Only a right-aligned caption makes room for the close button, whose square at the right end
    // is captionH wide.
    m_caption->x = m_def.captionAlign == "left"    ? margin + tw / 2
                   : m_def.captionAlign == "right" ? w - closeRoom - margin - tw / 2
                                                   : w / 2;
    if (m_close) m_close->place(w - captionH / 2, captionH / 2, theme.closeSize, theme.closeSize);
    const Point centre = m_kit.screenCentre();
    // Centring comes last because it needs the final height; a centred window therefore grows both
    // up and down as widgets are added.
    x = m_def.centerX ? centre.x - w / 2 : m_def.x;
    y = m_def.centerY ? centre.y - h / 2 : m_def.y;
}

bool GuiWindow::onTouch(const TouchEvent& event) {
    // Held like a button that does not let go when the finger slides off; the window takes
    // every touch, held or not.
    const PressStep step = pressStep(event, m_held, {.slideOff = false}, true, m_kit.engine().touch(), *this);
    // Copies: a handler may destroy the window.
    if (step.began) {
        if (auto press = m_def.onPress) press();
    } else if (step.released) {
        if (auto release = m_def.onRelease) release();
    } else if (m_held.isFocus && event.phase == TouchPhase::Moved) {
        if (auto drag = m_def.onDrag) drag();
    }
    // Nothing here reads a member after a handler has run, since the window may be gone by then.
    return true;
}

void GuiWindow::describe(nlohmann::json& out) const {
    out["caption"] = caption();
}

}  // namespace engine
