// The GUI widget kit's theme: the colours, fonts and metrics every window, label and button is
// drawn with. stock() is the kit's own look; a caller may pass a changed copy to the kit.
// A plain value: nothing here fails.
#pragma once

#include <string>

#include "engine/core/geometry.hpp"

namespace engine {

struct GuiTheme {
    std::string font;  // empty: the renderer's default font
    double fontSize = 18;
    double captionFontSize = 18;
    double captionHeight = 34;
    double cornerRadius = 8;
    double border = 2;  // the caption colour shows this far around the window's body
    double buttonHeight = 44;
    double buttonPadding = 20;  // added to a caption's width for an automatic button width
    double minButtonWidth = 44;
    double spacing = 8;  // between the items of a line, and between lines
    double closeSize = 24;
    Color windowColor{0.96f, 0.96f, 0.94f, 1};
    Color captionColor{0.22f, 0.42f, 0.68f, 1};
    Color captionTextColor{1, 1, 1, 1};
    Color textColor{0.15f, 0.15f, 0.18f, 1};
    Color buttonColor{0.84f, 0.88f, 0.93f, 1};
    Color buttonPressedColor{0.62f, 0.71f, 0.84f, 1};
    Color buttonTextColor{0.10f, 0.12f, 0.16f, 1};
    Color closeColor{0.84f, 0.27f, 0.27f, 1};
    // The modal layer under a modal window.
    Color modalColor{0, 0, 0, 1};
    double modalAlpha = 0.5;
    double modalFadeMs = 750;

    static const GuiTheme& stock() {
        static const GuiTheme theme;
        return theme;
    }
};

}  // namespace engine
