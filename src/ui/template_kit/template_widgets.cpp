/*
 * Builds ready-made interface pieces by putting images, rectangles and texts into a group, and
 * holds the small helpers that the press buttons in template_buttons.cpp share. A typical builder
 * makes its group with newWidget, adds children from back to front, and hands the caller's handler
 * to onTap. Positions are relative to the group, so the caller can move the whole piece
 * afterwards. The promotion banner is the one piece here with state in the module:
 * crossPromoBanner stores the select handler and the scroll view's handle, and onBannerIcon uses
 * both when an icon is touched.
 */
#include "ui/template_kit/template_widgets.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/display/text_object.hpp"
#include "engine/input/press_rule.hpp"
#include "foundation/util/extensions.hpp"

namespace ui {

namespace {

// The box of the object's own bounds in content coordinates.
engine::Rect contentBounds(const engine::DisplayObject& object) {
    const engine::Rect local = object.localBounds();
    const engine::Affine t = object.contentTransform();
    // All four corners are transformed because a rotation can make any of them the outermost. A
    // 100 by 100 square turned by 45 degrees gets a box about 141 wide and high.
    const engine::Point corners[] = {t.apply({local.x, local.y}), t.apply({local.x + local.width, local.y}),
                                     t.apply({local.x, local.y + local.height}),
                                     t.apply({local.x + local.width, local.y + local.height})};
    // The search starts from a real corner and not from zero, otherwise the box of an object far
    // from the origin would be stretched to reach it.
    double x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const engine::Point& c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// Tests against the upright box, so for a rotated object the empty corners of that box count as
// hits too. Edges are included.
bool onBounds(const engine::DisplayObject& object, double x, double y) {
    const engine::Rect b = contentBounds(object);
    return !(x < b.x || x > b.x + b.width || y < b.y || y > b.y + b.height);
}

constexpr engine::Color kBlack{0, 0, 0, 1};

}  // namespace

// Apart from the sound pointer, the collaborators are kept as references, so they have to outlive
// this module.
TemplateWidgets::TemplateWidgets(engine::Engine& engine, Ui& kit, const ImageResources& images,
                                 const foundation::Fonts& fonts, foundation::Sound* sound,
                                 const foundation::ScreenMetrics& screen, foundation::Logger& logger,
                                 engine::Rng& rng)
    : m_engine(engine),
      m_kit(kit),
      m_images(images),
      m_fonts(fonts),
      m_sound(sound),
      m_screen(screen),
      m_logger(logger),
      m_rng(rng),
      m_scope(engine) {}

TemplateWidget* TemplateWidgets::newWidget(engine::Group* parent) {
    // Without a parent the widget goes on the stage. insert takes over the unique_ptr, so the
    // pointer returned to callers does not own the widget and must not be deleted. The cast is
    // valid because the inserted object was made as a TemplateWidget on the spot.
    engine::Group* into = parent ? parent : &m_engine.display().stage();
    return static_cast<TemplateWidget*>(into->insert(std::make_unique<TemplateWidget>(m_engine.display())));
}

engine::Color TemplateWidgets::color(const std::string& text) {
    return foundation::toColor(foundation::hexcolor(text, m_logger));
}

int TemplateWidgets::fit(const std::string& font, const std::string& text, std::optional<double> maxWidth,
                         std::optional<double> maxHeight) const {
    return m_fonts.getOptimalSize(font, text, maxWidth, maxHeight);
}

engine::TextObject* TemplateWidgets::newText(engine::Group* group, const std::string& text,
                                             const std::string& font, double size, engine::Color fill,
                                             double x, double y) {
    return m_engine.display().newText(
        group, {.text = text, .x = x, .y = y, .font = font, .fontSize = size, .fill = fill});
}

engine::ImageObject* TemplateWidgets::imageToWidth(engine::Group& group, const std::string& file,
                                                   double width) {
    engine::ImageObject* image = m_engine.display().newImage(&group, {.file = file});
    // One factor on both axes keeps the proportions: a 400 by 200 picture asked to be 100 wide
    // gets 0.25 and shows 50 high. The image's own width and height stay unscaled. The check
    // avoids using a null image or dividing by a zero width; a null image is passed on to the
    // caller.
    if (image && image->width > 0) image->xScale = image->yScale = width / image->width;
    return image;
}

void TemplateWidgets::onTap(engine::DisplayObject& object, TapHandler tap) {
    // Calling an empty std::function would throw, so without a handler no listener is added.
    if (!tap) return;
    object.addTapListener([tap = std::move(tap)](const engine::TapEvent& e) {
        tap(e);
        return true;
    });
}

bool TemplateWidgets::isTouchOnTarget(const engine::DisplayObject* object, std::optional<double> x,
                                      std::optional<double> y) {
    if (!object || !x || !y) {
        m_logger.warning(kChannel, "Invalid parameters set to isTouchOnTarget");
        return true;
    }
    return onBounds(*object, *x, *y);
}

TemplateWidget* TemplateWidgets::createRoundSquareIconButton(const std::string& icon, TapHandler tap,
                                                             const std::string& colorText, double alpha,
                                                             double size, bool withBackground) {
    TemplateWidget* group = newWidget();
    if (withBackground) {
        engine::RectObject* square = m_engine.display().newRect(
            group, {.width = size, .height = size, .cornerRadius = 4, .fill = color(colorText)});
        // Just the square is faded; the icon above it keeps full opacity.
        square->alpha = alpha;
    }
    group->image =
        m_engine.display().newImage(group, {.file = m_kit.getIconFg(icon), .width = size, .height = size});
    onTap(*group, std::move(tap));
    return group;
}

TemplateWidget* TemplateWidgets::createLabelButton(const std::string& text, double maxWidth, double maxHeight,
                                                   TapHandler tap) {
    TemplateWidget* group = newWidget();
    const std::string& font = m_fonts.defaultFont();
    // The label sits half a content width from the group's origin, so the origin marks the left
    // edge and not the centre. With content 320 wide the label is at x 160, and a group left at x
    // 0 shows it in the middle. Its top edge is at y 10, since the anchor is set to the top below.
    engine::TextObject* label = newText(group, text, font, fit(font, text, maxWidth, maxHeight),
                                        engine::Color{}, m_engine.contentWidth() / 2, 10);
    label->anchorY = 0;
    group->label = label;
    onTap(*group, std::move(tap));
    return group;
}

TemplateWidget* TemplateWidgets::crossPromoBanner(const std::vector<PromotedApp>& apps, PressHandler select) {
    const double w = m_screen.w, stripH = m_screen.h / 6;
    // There is one handler for the whole module, so icons of an earlier banner that is still on
    // screen call the newest handler as well.
    m_bannerSelect = std::move(select);
    TemplateWidget* group = newWidget();
    engine::RectObject* strip = m_engine.display().newRect(group, {.width = w, .height = stripH});
    strip->alpha = 0.3;

    const std::string title = "More Games";
    const std::string& font = m_fonts.defaultFont();
    // On a screen 1000 wide the title starts at -500 + 70 = -430 and is fitted to 180. If it takes
    // all of that, the scroll view starts at -430 + 180 + 40 = -210 and is 1000 - 290 = 710 wide,
    // so it ends at 500, the right edge. The 0.11 used for its width is the sum of 0.07 and 0.04;
    // change them together.
    engine::TextObject* text =
        newText(group, title, font, fit(font, title, 0.18 * w, 0.5 * stripH), kBlack, -w / 2 + 0.07 * w, 0);
    text->anchorX = 0;

    const double s = 0.9 * stripH;
    // The count decides just whether the gap after the last icon is added to the padding. With
    // 90-wide icons and three apps the last icon ends at 330; 30 more completes three steps of
    // 120, and then come the 15.
    const double n = static_cast<double>(apps.size());
    // The scroll width of the template (s * 4/3 per app) plus 15 after the last icon.
    engine::ScrollView* view = engine::newScrollView(group, m_engine,
                                                     {.left = text->x + text->width + 0.04 * w,
                                                      .top = -stripH / 2,
                                                      .width = w - (0.11 * w + text->width),
                                                      .height = stripH,
                                                      .verticalScrollDisabled = true,
                                                      .rightPadding = (n > 0 ? s / 3 : 0) + 15});
    m_bannerScroll = view->handle();
    // Icons are placed by their centre, so half an icon puts the first one's left edge at 0. Each
    // step leaves a third of an icon between neighbours.
    double x = s / 2;
    for (const PromotedApp& app : apps) {
        TemplateWidget* icon = newWidget(&view->content());
        icon->image = m_engine.display().newImage(
            icon, {.file = app.imagePath, .base = app.baseDir, .width = s, .height = s});
        icon->x = x;
        icon->y = stripH / 2 + 1;
        icon->packageName = app.packageName;
        icon->url = app.url;
        m_scope.listen(*icon, [this](const engine::TouchEvent& e) { return onBannerIcon(e); });
        x += s + s / 3;
    }
    return group;
}

bool TemplateWidgets::onBannerIcon(const engine::TouchEvent& event) {
    // A finger that moves more than 10 units on either axis is scrolling, so the touch is handed
    // to the scroll view. From a start at x 100, a move to 110 still belongs to the icon and 111
    // does not. The event is taken even when the view has gone.
    if (event.phase == engine::TouchPhase::Moved &&
        (std::abs(event.x - event.xStart) > 10 || std::abs(event.y - event.yStart) > 10)) {
        if (engine::ScrollView* view = bannerScrollView()) view->takeFocus(event);
        return true;
    }
    engine::PressState state;
    const engine::PressStep step = engine::pressStep(event, state, {.focus = false});
    if (step.pressed && m_bannerSelect) {
        PressHandler select = m_bannerSelect;  // a copy: it may make a new banner
        select(event);
    }
    return step.taken;
}

engine::ScrollView* TemplateWidgets::bannerScrollView() const {
    // The view is looked up by its handle on every call, since a stored pointer would dangle once
    // the banner was removed. A view that can still be found but is already marked as removed also
    // gives null.
    auto* view = m_engine.display().find<engine::ScrollView>(m_bannerScroll);
    return view && !view->isRemoved() ? view : nullptr;
}

TemplateWidget* TemplateWidgets::crossPromoBait(const PromotedApp& app, TapHandler tap) {
    // The origin is the middle of the card's top edge, because the children are placed downwards
    // from y 0. On a screen 600 high the card is 288 by 96.
    const double cardW = 0.96 * 3 * m_screen.h / 6, cardH = 0.96 * m_screen.h / 6;
    TemplateWidget* group = newWidget();
    engine::RectObject* card = m_engine.display().newRect(
        group, {.y = cardH / 2, .width = cardW, .height = cardH, .cornerRadius = 8});
    card->alpha = 0.3;
    const double side = 0.9 * cardH, left = -cardW / 2 + 0.02 * cardW;
    group->image = m_engine.display().newImage(group, {.file = app.imagePath,
                                                       .base = app.baseDir,
                                                       .width = side,
                                                       .height = side,
                                                       .x = left + side / 2,
                                                       .y = 0.05 * cardH + side / 2});
    const std::string& font = m_fonts.defaultFont();
    // Picture and name are set with three equal margins of 2 percent of the card: left, between
    // and right. With a card 288 by 96 the picture is 86.4 wide and starts at -138.24, the name
    // starts at -46.08 and may be 184.32 wide, which ends 5.76 before the card's edge.
    const double labelX = left + side + 0.02 * cardW;
    engine::TextObject* name =
        newText(group, app.name, font, fit(font, app.name, cardW - (3 * 0.02 * cardW + side), std::nullopt),
                kBlack, labelX, 0.5 * cardH);
    name->anchorX = 0;
    group->packageName = app.packageName;
    onTap(*group, std::move(tap));
    return group;
}

TemplateWidget* TemplateWidgets::rateGame(TapHandler tap) {
    const double fullW = 3 * m_screen.h / 6, fullH = m_screen.h / 6;
    const double cardW = 0.96 * fullW, cardH = 0.96 * fullH;
    TemplateWidget* group = newWidget();
    // The shadow picture has the full size and is made first, so it lies under the card. Both
    // start at y 0: with a full size of 300 by 100 the card is 288 by 96, and the picture reaches
    // 6 units past it on either side and 4 below.
    m_engine.display().newImage(group, {.file = m_images.getIcon("cross_promo_bait_shadow"),
                                        .width = fullW,
                                        .height = fullH,
                                        .y = fullH / 2});
    m_engine.display().newRect(group, {.y = cardH / 2, .width = cardW, .height = cardH, .cornerRadius = 8});
    const double side = 0.9 * cardH, left = -cardW / 2 + 0.02 * cardW;
    group->image = m_engine.display().newImage(group, {.file = m_images.getIcon("white_heart_on_red_bkg"),
                                                       .width = side,
                                                       .height = side,
                                                       .x = left + side / 2,
                                                       .y = 0.05 * cardH + side / 2});
    const std::string& font = m_fonts.defaultFont();
    const double labelX = left + side + 0.02 * cardW, labelW = cardW - (3 * 0.02 * cardW + side);
    const std::string ask = "Like this game?", please = "Please rate it";
    // The size is fitted to the first line, and the second is set 4 smaller but at least 1, so 20
    // gives 16 and 3 gives 1.
    const int size = fit(font, ask, labelW, 0.4 * cardH);
    engine::TextObject* like = newText(group, ask, font, size, kBlack, labelX, 0.48 * cardH);
    like->anchorX = 0;
    // The first line stands on its bottom edge at 0.48 of the card and the second hangs from its
    // top edge at 0.52, so the gap between them stays the same at any text size.
    like->anchorY = 1;
    engine::TextObject* rate =
        newText(group, please, font, std::max(1, size - 4), kBlack, labelX, 0.52 * cardH);
    rate->anchorX = 0;
    rate->anchorY = 0;
    onTap(*group, std::move(tap));
    return group;
}

TemplateWidget* TemplateWidgets::parentGate(double width, double height) {
    TemplateWidget* group = newWidget();
    engine::RectObject* gate =
        m_engine.display().newRect(group, {.width = width, .height = height, .fill = kBlack});
    gate->strokeWidth = 2;
    gate->strokeColor = color("#979797");
    // The opacity is set on the group, so it fades the fill and the outline together.
    group->alpha = 0.5;
    return group;
}

TemplateWidget* TemplateWidgets::createCircularButtonWithIcon(double radius, const std::string& colorText,
                                                              const CircleIcon& icon, TapHandler tap,
                                                              std::optional<Stroke> stroke) {
    TemplateWidget* group = newWidget();
    // A rounded square whose corners meet is the circle.
    engine::RectObject* circle = m_engine.display().newRect(
        group, {.width = 2 * radius, .height = 2 * radius, .cornerRadius = radius, .fill = color(colorText)});
    if (stroke) {
        circle->strokeWidth = stroke->width;
        circle->strokeColor = color(stroke->color);
    }
    engine::ImageObject* image = m_engine.display().newImage(
        group, {.file = m_images.getIcon(icon.name), .width = icon.width, .height = icon.height});
    // The tint is optional and needs an image, so a picture that could not be made is left as null
    // in the group.
    if (image && icon.color) image->fill = color(*icon.color);
    group->image = image;
    onTap(*group, std::move(tap));
    return group;
}

TemplateWidget* TemplateWidgets::createIconAndLabelButton(const IconAndLabel& d,
                                                          std::optional<double> textSize, TapHandler tap) {
    TemplateWidget* group = newWidget();
    engine::ImageObject* image = m_engine.display().newImage(
        group, {.file = m_images.getIcon(d.name), .width = d.width, .height = d.height});
    if (image) {
        // With the anchor at the top the icon runs down from the group's origin, and the label's
        // top edge comes 5 units below it: an icon 60 high puts the label at 65. The same optional
        // colour tints both.
        image->anchorY = 0;
        if (d.color) image->fill = color(*d.color);
    }
    group->image = image;
    const double size = textSize ? *textSize : fit(d.font, d.label, d.fontMaxWidth, d.fontMaxHeight);
    engine::TextObject* label = newText(group, d.label, d.font, size, engine::Color{}, 0, d.height + 5);
    label->anchorY = 0;
    if (d.color) label->fill = color(*d.color);
    group->label = label;
    // update merges key by key and throws when given something that is not an object, hence the
    // check.
    if (d.variables.is_object()) group->fields.update(d.variables);
    onTap(*group, std::move(tap));
    return group;
}

TemplateWidget* TemplateWidgets::createSceneBackground(const std::string& imageName, engine::Group* parent,
                                                       std::optional<std::string> wash, bool strict) {
    const double w = m_screen.w, h = m_screen.h;
    TemplateWidget* group = newWidget();
    // This plain rectangle lies under the picture and the wash. The children are placed at the
    // screen's centre, so the group has to stay at the origin to cover the screen.
    m_engine.display().newRect(group,
                               {.x = m_screen.centerX, .y = m_screen.centerY, .width = w, .height = h});
    engine::ImageObject* image = nullptr;
    if (std::optional<std::string> file = m_images.getImage(imageName, "background", strict))
        image = m_engine.display().newImage(group, {.file = *file});
    if (image && image->width > 0 && image->height > 0) {
        // Cover the screen, keeping the picture's proportions.
        const double scale = w / h > image->width / image->height ? w / image->width : h / image->height;
        image->xScale = image->yScale = scale;
        image->x = m_screen.centerX;
        image->y = m_screen.centerY;
        group->image = image;
    } else {
        // Reached when the lookup finds no file, the image cannot be made or it has no size. It
        // replaces the caller's colour too.
        wash = "random";
    }
    if (wash) {
        if (*wash == "random") {
            // The upper bound is the last index, so the twelve colours are picked from 0 to 11.
            // The name "random" is replaced by the colour itself, which the tint below needs.
            wash = kPalette[m_rng.range(0, static_cast<int64_t>(std::size(kPalette)) - 1)];
            m_logger.debug(kChannel, "RANDOM BG COLOR: ", *wash);
        }
        engine::RectObject* tint = m_engine.display().newRect(
            group,
            {.x = m_screen.centerX, .y = m_screen.centerY, .width = w, .height = h, .fill = color(*wash)});
        // Half opacity lets the picture show through the wash.
        tint->alpha = 0.5;
    }
    // newWidget made the group on the stage; with a parent given, it is moved there once it is
    // complete.
    if (parent) parent->insert(*group);
    return group;
}

}  // namespace ui
