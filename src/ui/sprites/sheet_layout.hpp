// The layout of a sprite sheet: which rectangle of the sheet image each frame is, where that
// trimmed layer sat on the square design canvas it was cut from, and the layer names by frame
// number. A layout is a JSON file in the resource tree next to its sheet image (written with the
// sheet by tools/render_sheets.sh):
//
//   {"sheet": {"frames": [{"x", "y", "width", "height",                    rectangle in the sheet
//                          "sourceX", "sourceY", "sourceWidth", "sourceHeight"}, ...],  canvas place
//              "sheetContentWidth", "sheetContentHeight"},                 sheet size, content units
//    "frameIndex": {"<layer name>": <frame number from 1>, ...}}           also the drawing order
//
// The source fields are optional: a frame without them is its own whole canvas. This file holds
// the plain data and arithmetic (no display, no logging): parsing with a reason for every refusal,
// preparing a layout for placement, and the box fitting. SheetHandler (sheet_handler.hpp) builds
// images from it.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/geometry.hpp"

namespace ui {

// A frame record as the layout file stores it.
struct LayoutFrame {
    double x = 0, y = 0, width = 0, height = 0;
    std::optional<double> sourceX, sourceY, sourceWidth, sourceHeight;
};

struct LayoutSheet {
    std::vector<LayoutFrame> frames;  // frame 1 is frames[0]
    double sheetContentWidth = 0, sheetContentHeight = 0;
};

using FrameIndex = std::map<std::string, int, std::less<>>;

// A layout as loaded (the "layout module"): never changed after loading.
struct SheetLayout {
    LayoutSheet sheet;
    FrameIndex frameIndex;

    const LayoutSheet& getSheet() const { return sheet; }
    std::optional<int> getFrameIndex(std::string_view layer) const;

    // The layout in a decoded file, or why it is not one: every frame a rectangle of positive
    // size (numbers), source fields numbers when present (canvas sizes positive), a positive
    // sheet size, at least one frame, and every frameIndex entry a frame number that exists.
    static std::variant<SheetLayout, std::string> fromJson(const nlohmann::json& doc);
};

// A frame after preparation: the canvas place and size always set, the source fields gone.
struct PreparedFrame {
    double x = 0, y = 0, width = 0, height = 0;  // rectangle in the sheet image
    double srcX = 0, srcY = 0;                   // top-left of the layer on the canvas
    double srcWidth = 0, srcHeight = 0;          // size of the canvas
    nlohmann::json toJson() const;               // for the log
};

// The working copy createSheet makes of a layout; a popup may build from it any number of times.
struct PreparedLayout {
    std::string name;  // the layout's name, for log lines
    std::vector<PreparedFrame> frames;
    double sheetContentWidth = 0, sheetContentHeight = 0;
    FrameIndex frameIndex;

    std::optional<int> getFrameIndex(std::string_view layer) const;
    // Frame number n (from 1), or null.
    const PreparedFrame* frame(int number) const;
    // The named layers in drawing order: ascending frame number (a name per frame at most
    // matters; frames no name points to are left out).
    std::vector<std::pair<int, std::string>> layersInOrder() const;
};

// normalizeFrames on a copy: src fields from the source fields, or from the frame's own
// rectangle when absent. With canvasImage the sheet image is the canvas itself: each frame is
// cut at its canvas place, and the sheet's size becomes the last frame's canvas size.
PreparedLayout prepareLayout(const SheetLayout& layout, std::string name, bool canvasImage);

// The largest box of aspect ratio `ratio` (width / height) inside width x height: too narrow a
// box loses height, too wide a box loses width, an exact match keeps both.
engine::Size fitToAspect(double width, double height, double ratio);

// The box a sheet's canvas is fitted into: its size and its centre, content units.
struct SheetBox {
    double width = 0, height = 0, centerX = 0, centerY = 0;
};

// Where one frame goes when its canvas is fitted into the box, and every step on the way.
struct FramePlacement {
    double ox = 0, oy = 0;                     // frame centre from canvas centre, canvas units
    double fittedWidth = 0, fittedHeight = 0;  // the canvas as fitted into the box
    double sx = 0, sy = 0;                     // canvas units to content units
    double shownWidth = 0, shownHeight = 0;    // the frame's size on screen
    double x = 0, y = 0;                       // the frame's centre on screen
};
FramePlacement placeFrame(const PreparedFrame& frame, const SheetBox& box);

}  // namespace ui
