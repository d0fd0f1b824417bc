// The template widgets that press: the simple press rule and the buttons built on it, the
// difficulty buttons, the two-image button and the text buttons (template_widgets.hpp).
#include <algorithm>
#include <string>

#include "engine/display/text_object.hpp"
#include "engine/input/press_rule.hpp"
#include "engine/input/touch_dispatcher.hpp"
#include "foundation/audio/sound.hpp"
#include "ui/template_kit/template_widgets.hpp"

namespace ui {

namespace {

constexpr engine::Color kBlack{0, 0, 0, 1};

// The point is taken into the object's own space before the comparison, so the test follows the
// object's rotation and scale. onBounds in template_widgets.cpp compares with an upright box
// instead, which can be larger than a turned object. A point on an edge counts as inside.
bool inside(const engine::DisplayObject& object, double x, double y) {
    const engine::Rect local = object.localBounds();
    const engine::Point p = object.contentToLocal({x, y});
    return !(p.x < local.x || p.x > local.x + local.width || p.y < local.y || p.y > local.y + local.height);
}

}  // namespace

void TemplateWidgets::click() {
    // The log line comes before the sound check, so it appears even when m_sound is null and
    // nothing plays.
    m_logger.debug(kChannel, "SOUND Playing sound");
    if (m_sound) m_sound->loadAndPlaySound("clicks", "click");
}

void TemplateWidgets::simplePressRule(TemplateWidget& widget, PressHandler press, bool latch, bool silent) {
    // An empty handler leaves the widget without a listener and with its default latch and silent
    // values.
    if (!press) return;
    widget.callback = std::move(press);
    widget.latch = latch;
    widget.silent = silent;
    // The listener needs this for click(), so it is registered through m_scope and not straight on
    // the widget.
    m_scope.listen(widget, [this, &widget](const engine::TouchEvent& e) {
        // pressStep works on a local state seeded from widget.pressed. The outcome is written back
        // before the handler runs, because the handler may remove the widget; after that call just
        // the local step is read.
        engine::PressState state{.pressed = widget.pressed};
        const engine::PressStep step = engine::pressStep(e, state, {.focus = false, .latch = widget.latch});
        widget.pressed = state.pressed;
        if (step.pressed) {
            if (!widget.silent) click();
            PressHandler handler = widget.callback;  // a copy: it may remove the widget
            handler(e);
        }
        return step.taken;
    });
}

TemplateWidget* TemplateWidgets::createRectangleDiffButton(int diffId, const Difficulty& difficulty,
                                                           PressHandler press, double width,
                                                           const std::string& colorName,
                                                           const std::string& badgeName) {
    TemplateWidget* group = newWidget();
    engine::ImageObject* image =
        imageToWidth(*group, std::string(Ui::kUiAssets) + "rectangle_button_" + colorName + ".png", width);
    group->image = image;
    // The latch is off, so the same button can be pressed again and again.
    simplePressRule(*group, std::move(press), false, false);
    engine::TextObject* label = newText(group, std::to_string(difficulty.pieces), m_fonts.defaultFont(), 20,
                                        colorName == "grey" ? kBlack : engine::Color{});
    if (badgeName == "yellow_star" && image) {
        // width and height are the unscaled size, so the scale has to be multiplied in to get the
        // size on screen. A 200 by 96 picture made 100 wide shows 48 high, which gives a badge
        // side of 20. A badge 20 wide then has its centre at 50 - 10 - 3 = 37, which leaves 3
        // units to the right edge.
        const double shownW = image->width * image->xScale, shownH = image->height * image->yScale;
        const double side = shownH / 2.4;
        IconButton* badge =
            m_kit.createIconButton("tick", "circle_small", {}, side, side, false, false, true, group);
        badge->x = shownW / 2 - badge->width / 2 - 3;
        badge->y = 0;
    }
    // The badge joins the group after the label and would be drawn over it where they meet, so the
    // label is raised last.
    label->toFront();
    group->diffId = diffId;
    return group;
}

TemplateWidget* TemplateWidgets::createPuzzleDifficultyButton(int diffId, const Difficulty& difficulty,
                                                              PressHandler press, std::optional<double> size,
                                                              const std::string& backgroundName,
                                                              const std::string& badgeIcon) {
    const double side = size.value_or(m_screen.h / 6);
    TemplateWidget* group = newWidget();
    group->callback = std::move(press);
    // This listener captures the group alone and uses nothing of the module, so it sits on the
    // group and not in m_scope. Its state is new for every event: no press is remembered, and the
    // button can be pressed repeatedly without a click sound from here.
    group->addTouchListener([group](const engine::TouchEvent& e) {
        engine::PressState state;
        const engine::PressStep step =
            engine::pressStep(e, state, {.focus = false, .take = engine::PressRule::Take::Press});
        if (step.pressed)
            if (PressHandler handler = group->callback) handler(e);
        return step.taken;
    });
    IconButton* icon =
        m_kit.createIconButton("puzzle", backgroundName, {}, side, side, false, true, true, group);
    group->image = icon;
    const std::string& font = m_fonts.defaultFont();
    engine::TextObject* name =
        newText(group, difficulty.name, font, fit(font, difficulty.name, icon->width, icon->height),
                engine::Color{}, 0, icon->height / 2);
    // With the anchor at the top, y is the upper edge of the name, which therefore hangs from the
    // icon's lower edge. The badge position below relies on this.
    name->anchorY = 0;
    IconButton* badge = m_kit.createIconButton(badgeIcon, std::nullopt, {}, 0.6 * side, 0.6 * side, false,
                                               false, true, group);
    // The badge is placed by its centre, half its height under the name. With an icon 100 high, a
    // name 20 high and a badge 60 high, the name starts at 50 and the badge centre lands at 50 +
    // 20 + 30 = 100.
    badge->y = name->y + name->height + badge->height / 2;
    group->diffId = diffId;
    return group;
}

ComplexButton* TemplateWidgets::newComplexButton(engine::Group& parent, const ComplexButtonDef& def) {
    auto* button =
        static_cast<ComplexButton*>(parent.insert(std::make_unique<ComplexButton>(m_engine.display())));
    button->defaultImage = m_engine.display().newImage(
        button, {.file = def.defaultImage, .width = def.defaultWidth, .height = def.defaultHeight});
    button->pressedImage = m_engine.display().newImage(button, {.file = def.pressedImage,
                                                                .width = def.pressedWidth,
                                                                .height = def.pressedHeight,
                                                                .x = def.pressedX.value_or(0),
                                                                .y = def.pressedY.value_or(0)});
    if (button->pressedImage) button->pressedImage->isVisible = false;
    // def is captured by value because the listener runs long after the caller's description may
    // have gone. The sound starts before the touchBegan hook and does not depend on one being set.
    m_scope.listen(*button, [this, button, def](const engine::TouchEvent& e) {
        if (e.phase == engine::TouchPhase::Began && m_sound)
            m_sound->loadAndPlaySound(def.soundCategory, def.soundName);
        return onComplexTouch(*button, e);
    });
    return button;
}

bool TemplateWidgets::onComplexTouch(ComplexButton& button, const engine::TouchEvent& e) {
    // Focus and flag are cleared before the hook runs, and the hook is called from a copy, so it
    // may replace touchEnded or remove the button. Nothing reads the button after the hook
    // returns.
    auto release = [&] {
        m_engine.touch().setFocus(nullptr, e.id);
        button.isFocus = false;
        if (auto ended = button.touchEnded) ended(e);
    };
    switch (e.phase) {
        case engine::TouchPhase::Began:
            m_engine.touch().setFocus(&button, e.id);
            button.isFocus = true;
            if (auto began = button.touchBegan) began(e);
            return true;
        case engine::TouchPhase::Moved:
            if (!button.isFocus) return false;
            // Sliding off the button ends the press at once and runs touchEnded. The "ended" event
            // that follows then finds isFocus false and is not taken, so the hook does not run
            // twice for one press.
            if (!inside(button, e.x, e.y)) release();
            return true;
        case engine::TouchPhase::Ended:
            if (!button.isFocus) return false;
            release();
            return true;
        default:
            return false;
    }
}

TemplateWidget* TemplateWidgets::createTextButton(const std::string& text, double textSize,
                                                  const std::string& textColor,
                                                  std::optional<std::string> backgroundName,
                                                  PressHandler press, double backgroundWidth,
                                                  double backgroundHeight) {
    TemplateWidget* group = newWidget();
    if (backgroundName)
        group->bg = m_engine.display().newImage(group, {.file = m_images.getButtonBg(*backgroundName),
                                                        .width = backgroundWidth,
                                                        .height = backgroundHeight});
    group->label = newText(group, text, m_fonts.defaultFont(), textSize, color(textColor));
    if (press) {
        group->callback = std::move(press);
        // Like the puzzle difficulty button, this keeps no press between events and needs just the
        // group. It differs in passing Take::None, which goes into what pressStep reports as
        // taken.
        group->addTouchListener([group](const engine::TouchEvent& e) {
            engine::PressState state;
            const engine::PressStep step =
                engine::pressStep(e, state, {.focus = false, .take = engine::PressRule::Take::None});
            if (step.pressed)
                if (PressHandler handler = group->callback) handler(e);
            return step.taken;
        });
    }
    return group;
}

void TemplateWidgets::switchIconButtonBg(IconButton& button, const std::string& backgroundName) {
    if (!button.bg) return;
    engine::ImageObject* old = button.bg;
    engine::ImageObject* fresh = m_engine.display().newImage(
        &button, {.file = m_kit.getIconBg(backgroundName), .width = old->width, .height = old->height});
    if (!fresh) return;  // the display said why; the old background stays
    fresh->x = old->x;
    fresh->y = old->y;
    // A new image is added on top of the icon, so it must go to the back; the shadow is sent back
    // after it to end up lowest. From shadow, old, icon the order becomes shadow, new, old, icon,
    // and then the old one is removed.
    fresh->toBack();
    if (button.bgShadow) button.bgShadow->toBack();
    old->removeSelf();
    button.bg = fresh;
}

TemplateWidget* TemplateWidgets::createRectangularButtonWithText(const RectangularButtonDef& def) {
    TemplateWidget* group = newWidget();
    if (def.imageName) {
        group->image = imageToWidth(*group, m_images.getObject(*def.imageName), def.width);
    } else {
        m_engine.display().newRect(group, {.width = def.width,
                                           .height = def.height,
                                           .cornerRadius = def.cornerRadius,
                                           .fill = color(def.backgroundColor)});
    }
    const std::string& font = m_fonts.defaultFont();
    // The shadow is a black copy of the text, 2 units right and down, made first so that the real
    // label is drawn over it.
    if (def.shadow) newText(group, def.text, font, def.textSize, kBlack, 2, 2);
    group->label = newText(group, def.text, font, def.textSize, color(def.textColor));
    simplePressRule(*group, def.press, def.latch, def.silent);
    return group;
}

TemplateWidget* TemplateWidgets::createRectangularImageButton(std::optional<std::string> imageName,
                                                              PressHandler press, double width, bool silent,
                                                              bool latch) {
    TemplateWidget* group = newWidget();
    if (imageName) group->image = imageToWidth(*group, m_images.getObject(*imageName), width);
    // This method takes silent before latch, while simplePressRule takes latch before silent. Both
    // are bool, so a swapped pair would compile without complaint.
    simplePressRule(*group, std::move(press), latch, silent);
    return group;
}

}  // namespace ui
