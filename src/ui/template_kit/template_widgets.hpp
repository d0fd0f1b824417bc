// The UI kit's template widgets: cards for cross-promotion and rating, difficulty buttons of a
// puzzle game, text, image and icon buttons, a two-image button with hooks, a scene background
// with a colour wash, and a hit test by content bounds. The running screens call none of them;
// games built on the template do.
//
// Every widget is a group whose origin is its centre unless said otherwise, made on the stage
// (or in the parent given) and owned by the display tree like any object; the widgets module
// keeps only the latest banner's select handler and a handle to its scroll view. A widget left
// on screen after its module has gone takes no touch (the kit the module uses must still live).
//
// Press rules. A tap calls a tap handler. The simple press rule (diff, rectangular and
// rectangular-image buttons) takes every touch event and presses at any "ended" on the group,
// without touch focus: once, unless made with latch false, with a click unless silent.
//
// Images: icons, button backgrounds and objects come from the image-resource lookup
// (image_resources.hpp), icon foregrounds and backgrounds from the UI kit; a name they lack
// stops the app there, except that createSceneBackground draws a random palette wash instead.
// Sizes named w and h are the screen's; text sizes come from the fonts' getOptimalSize.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/rng.hpp"
#include "engine/engine.hpp"
#include "engine/scene/scope.hpp"
#include "engine/widgets/scroll_view.hpp"
#include "foundation/config/screen_metrics.hpp"
#include "foundation/log/logger.hpp"
#include "foundation/text/fonts.hpp"
#include "ui/kit/ui_kit.hpp"
#include "ui/template_kit/image_resources.hpp"

namespace foundation {
class Sound;
}

namespace ui {

using TapHandler = std::function<void(const engine::TapEvent&)>;

// A widget's group and the fields the template's callers read from it.
class TemplateWidget : public engine::Group {
  public:
    explicit TemplateWidget(engine::DisplayTree& tree) : Group(tree) {}

    engine::DisplayObject* image = nullptr;  // the main image (null when there is none)
    engine::DisplayObject* bg = nullptr;     // createTextButton's background
    engine::TextObject* label = nullptr;     // createTextButton's text
    PressHandler callback;
    bool pressed = false;
    bool latch = true, silent = false;
    std::optional<int> diffId;
    std::string packageName, url;
    // createIconAndLabelButton copies its description's variables here.
    nlohmann::json fields = nlohmann::json::object();
};

// newComplexButton's group: the caller shows the pressed image in its hooks.
class ComplexButton : public engine::Group {
  public:
    explicit ComplexButton(engine::DisplayTree& tree) : Group(tree) {}

    engine::ImageObject* defaultImage = nullptr;
    engine::ImageObject* pressedImage = nullptr;
    std::function<void(const engine::TouchEvent&)> touchBegan, touchEnded;
    bool isFocus = false;
};

struct PromotedApp {
    std::string imagePath;
    engine::BaseDir baseDir = engine::BaseDir::Resource;
    std::string packageName, url, name;
};

struct Difficulty {
    int pieces = 0;  // shown as the label
    std::string name;
};

struct CircleIcon {
    std::string name;
    double width = 0, height = 0;
    std::optional<std::string> color;  // a tint
};

struct Stroke {
    double width = 0;
    std::string color;
};

struct IconAndLabel {
    std::string name;
    double width = 0, height = 0;
    std::string font, label;
    std::optional<double> fontMaxWidth, fontMaxHeight;
    std::optional<std::string> color;
    nlohmann::json variables = nlohmann::json::object();
};

struct RectangularButtonDef {
    std::optional<std::string> imageName;  // an object of the image lookup; else a rectangle
    std::string text;
    std::string textColor = "#FFFFFF";
    double textSize = 20;
    bool shadow = false;
    std::string backgroundColor = "#FFFFFF";
    double cornerRadius = 0;
    PressHandler press;
    double width = 0, height = 0;
    bool silent = false, latch = true;
};

struct ComplexButtonDef {
    std::string defaultImage;
    double defaultWidth = 0, defaultHeight = 0;
    std::string pressedImage;
    double pressedWidth = 0, pressedHeight = 0;
    std::optional<double> pressedX, pressedY;
    std::string soundCategory, soundName;
};

class TemplateWidgets {
  public:
    static constexpr const char* kChannel = "ui";
    // The scene background's washes, in order.
    static constexpr const char* kPalette[] = {"#00AEEF", "#FFECB3", "#EEEEEE", "#EDE7F6",
                                               "#E8EAF6", "#E3F2FD", "#E1F5FE", "#E8F5E9",
                                               "#F1F8E9", "#F9FBE7", "#FFFDE7", "#FFF8E1"};

    // sound may be null: the buttons are then silent.
    TemplateWidgets(engine::Engine& engine, Ui& kit, const ImageResources& images,
                    const foundation::Fonts& fonts, foundation::Sound* sound,
                    const foundation::ScreenMetrics& screen, foundation::Logger& logger, engine::Rng& rng);

    // Whether the point lies on the object's content bounds, edges included; with anything
    // missing, a warning and true.
    bool isTouchOnTarget(const engine::DisplayObject* object, std::optional<double> x,
                         std::optional<double> y);

    TemplateWidget* createRoundSquareIconButton(const std::string& icon, TapHandler tap,
                                                const std::string& color, double alpha, double size,
                                                bool withBackground = true);
    TemplateWidget* createLabelButton(const std::string& text, double maxWidth, double maxHeight,
                                      TapHandler tap);
    // One banner at a time: a new one takes over the select handler.
    TemplateWidget* crossPromoBanner(const std::vector<PromotedApp>& apps, PressHandler select);
    TemplateWidget* crossPromoBait(const PromotedApp& app, TapHandler tap);
    TemplateWidget* rateGame(TapHandler tap);
    TemplateWidget* parentGate(double width, double height);
    TemplateWidget* createRectangleDiffButton(int diffId, const Difficulty& difficulty, PressHandler press,
                                              double width, const std::string& colorName,
                                              const std::string& badgeName);
    // size: h / 6 when absent.
    TemplateWidget* createPuzzleDifficultyButton(int diffId, const Difficulty& difficulty, PressHandler press,
                                                 std::optional<double> size,
                                                 const std::string& backgroundName,
                                                 const std::string& badgeIcon);
    TemplateWidget* createCircularButtonWithIcon(double radius, const std::string& color,
                                                 const CircleIcon& icon, TapHandler tap,
                                                 std::optional<Stroke> stroke = std::nullopt);
    ComplexButton* newComplexButton(engine::Group& parent, const ComplexButtonDef& def);
    TemplateWidget* createIconAndLabelButton(const IconAndLabel& description, std::optional<double> textSize,
                                             TapHandler tap);
    // color "random" picks a palette wash; no image found makes it "random" whatever was asked.
    TemplateWidget* createSceneBackground(const std::string& imageName, engine::Group* parent = nullptr,
                                          std::optional<std::string> color = std::nullopt,
                                          bool strict = false);
    TemplateWidget* createTextButton(const std::string& text, double textSize, const std::string& textColor,
                                     std::optional<std::string> backgroundName, PressHandler press,
                                     double backgroundWidth, double backgroundHeight);
    // The template read the new background's name from a field of the button; here the caller
    // hands it over. Nothing happens to a button without a background.
    void switchIconButtonBg(IconButton& button, const std::string& backgroundName);
    TemplateWidget* createRectangularButtonWithText(const RectangularButtonDef& def);
    TemplateWidget* createRectangularImageButton(std::optional<std::string> imageName, PressHandler press,
                                                 double width, bool silent = false, bool latch = true);

    // The latest banner's scroll view, while it is on the display.
    engine::ScrollView* bannerScrollView() const;

  private:
    TemplateWidget* newWidget(engine::Group* parent = nullptr);
    engine::Color color(const std::string& text);
    engine::TextObject* newText(engine::Group* group, const std::string& text, const std::string& font,
                                double size, engine::Color fill, double x = 0, double y = 0);
    int fit(const std::string& font, const std::string& text, std::optional<double> maxWidth,
            std::optional<double> maxHeight) const;
    // An image scaled uniformly so that it shows width wide.
    engine::ImageObject* imageToWidth(engine::Group& group, const std::string& file, double width);
    void onTap(engine::DisplayObject& object, TapHandler tap);
    // The simple press rule (see the header comment).
    void simplePressRule(TemplateWidget& widget, PressHandler press, bool latch, bool silent);
    bool onBannerIcon(const engine::TouchEvent& event);
    bool onComplexTouch(ComplexButton& button, const engine::TouchEvent& event);
    void click();

    engine::Engine& m_engine;
    Ui& m_kit;
    const ImageResources& m_images;
    const foundation::Fonts& m_fonts;
    foundation::Sound* m_sound;
    const foundation::ScreenMetrics& m_screen;
    foundation::Logger& m_logger;
    engine::Rng& m_rng;
    PressHandler m_bannerSelect;
    engine::ObjectId m_bannerScroll;
    // Holds the touch listeners that call back into the module: the widgets may stay on screen
    // after it.
    engine::Scope m_scope;
};

}  // namespace ui
