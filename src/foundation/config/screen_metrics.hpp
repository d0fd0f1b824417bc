// The screen figures every screen lays itself out by: the content size w by h and its centre,
// and the display's pixel aspect ratio. Start-up sets them from the content area and the resize
// handler from the actual screen; everything else only reads them. A plain value.
#pragma once

namespace foundation {

struct ScreenMetrics {
    // Pixel height / pixel width of the upright device, fixed by the content area.
    double aspectRatio = 0;
    double w = 0, h = 0, centerX = 0, centerY = 0;

    void setSize(double width, double height) {
        w = width;
        h = height;
        centerX = w / 2;
        centerY = h / 2;
    }
};

}  // namespace foundation
