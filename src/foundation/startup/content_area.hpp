// The content area: sized from the display's pixel aspect ratio before anything else runs.
// Figures are for the upright device; the landscape app sees width and height swapped.
// Whole-number arithmetic, so 1536 by 2048 gives 360 by 480 and never 361.
#pragma once

namespace foundation {

struct ContentArea {
    int width = 320;   // upright
    int height = 480;  // upright
    double aspectRatio = 1.5;
    int fps = 30;
    double imageSuffixScale = 1.3;  // "@2x" files from this content scale on
    int landscapeWidth() const { return height; }
    int landscapeHeight() const { return width; }
};

// pixelWidth and pixelHeight of the upright display.
ContentArea contentAreaFor(int pixelWidth, int pixelHeight);

// This module's source file as the compiler names it (one of the logger's root files).
const char* contentAreaSourceFile();

}  // namespace foundation
