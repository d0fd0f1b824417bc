/*
 * Turns a decoded layout file into placed frames in three steps, without touching the display.
 * SheetLayout::fromJson gives either a checked layout or a reason, prepareLayout copies it with
 * the canvas place of each frame filled in, and placeFrame works out where one such frame lands in
 * a box. placeFrame divides by the canvas size without testing it and relies on fromJson having
 * refused sizes that are not above 0.
 */
#include "ui/sprites/sheet_layout.hpp"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

namespace ui {

namespace {

using nlohmann::json;

// A number the layout may hold: finite (json numbers are, but a hand-edited file may be anything).
std::optional<double> numberAt(const json& obj, const char* key) {
    auto it = obj.find(key);
    // A missing key and a value of the wrong type give the same nullopt, so a caller that must
    // tell them apart has to test for the key itself.
    if (it == obj.end() || !it->is_number()) return std::nullopt;
    double v = it->get<double>();
    return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

// FrameIndex compares with std::less<>, so the string_view is looked up as it is, with no
// std::string built.
std::optional<int> findIn(const FrameIndex& index, std::string_view layer) {
    auto it = index.find(layer);
    return it == index.end() ? std::nullopt : std::optional<int>(it->second);
}

}  // namespace

std::optional<int> SheetLayout::getFrameIndex(std::string_view layer) const {
    return findIn(frameIndex, layer);
}

std::variant<SheetLayout, std::string> SheetLayout::fromJson(const json& doc) {
    if (!doc.is_object()) return std::string("not an object");
    auto sheet = doc.find("sheet");
    if (sheet == doc.end() || !sheet->is_object()) return std::string("no \"sheet\" object");
    auto frames = sheet->find("frames");
    if (frames == sheet->end() || !frames->is_array() || frames->empty())
        return std::string("no \"frames\" in \"sheet\"");
    SheetLayout out;
    for (size_t i = 0; i < frames->size(); ++i) {
        const json& f = (*frames)[i];
        // Counted from 1 like the numbers in frameIndex, so a message about frames[0] says "frame
        // 1".
        std::string where = "frame " + std::to_string(i + 1);
        if (!f.is_object()) return where + " is not an object";
        LayoutFrame frame;
        for (auto [key, field] : {std::pair{"x", &frame.x}, std::pair{"y", &frame.y},
                                  std::pair{"width", &frame.width}, std::pair{"height", &frame.height}}) {
            auto v = numberAt(f, key);
            if (!v) return where + " has no number \"" + key + "\"";
            *field = *v;
        }
        // Without source fields this size also becomes the canvas size that placeFrame divides by,
        // so 0 must not pass.
        if (!(frame.width > 0 && frame.height > 0)) return where + " is empty";
        for (auto [key, field] :
             {std::pair{"sourceX", &frame.sourceX}, std::pair{"sourceY", &frame.sourceY},
              std::pair{"sourceWidth", &frame.sourceWidth}, std::pair{"sourceHeight", &frame.sourceHeight}}) {
            // An absent key leaves the field unset for prepareLayout to fill; a key holding null
            // is refused, since numberAt finds no number there.
            if (!f.contains(key)) continue;
            *field = numberAt(f, key);
            if (!*field) return where + " has \"" + key + "\" that is not a number";
        }
        if ((frame.sourceWidth && !(*frame.sourceWidth > 0)) ||
            (frame.sourceHeight && !(*frame.sourceHeight > 0)))
            return where + " has an empty canvas";
        out.sheet.frames.push_back(frame);
    }
    auto width = numberAt(*sheet, "sheetContentWidth"), height = numberAt(*sheet, "sheetContentHeight");
    if (!width || !height || !(*width > 0) || !(*height > 0))
        return std::string("no positive \"sheetContentWidth\" and \"sheetContentHeight\"");
    out.sheet.sheetContentWidth = *width;
    out.sheet.sheetContentHeight = *height;
    auto index = doc.find("frameIndex");
    if (index == doc.end() || !index->is_object()) return std::string("no \"frameIndex\" object");
    int count = static_cast<int>(out.sheet.frames.size());
    for (const auto& [name, number] : index->items()) {
        // The type test comes first because get would throw on a text; 2.0 is refused too, being
        // stored as a float. Reading as long long keeps a large number from being cut down before
        // the range test: 4294967297 would turn into 1 in a 32-bit int.
        if (!number.is_number_integer() || number.get<long long>() < 1 || number.get<long long>() > count)
            return "layer \"" + name + "\" names no frame of 1 to " + std::to_string(count);
        out.frameIndex.emplace(name, number.get<int>());
    }
    return out;
}

json PreparedFrame::toJson() const {
    // The canvas keys are srcX and so on, not the sourceX that fromJson reads, so this output does
    // not serve as a layout frame.
    return {{"x", x},       {"y", y},       {"width", width},       {"height", height},
            {"srcX", srcX}, {"srcY", srcY}, {"srcWidth", srcWidth}, {"srcHeight", srcHeight}};
}

std::optional<int> PreparedLayout::getFrameIndex(std::string_view layer) const {
    return findIn(frameIndex, layer);
}

const PreparedFrame* PreparedLayout::frame(int number) const {
    // The pointer leads into frames, so it holds only while this layout lives and its frames stay
    // unchanged.
    if (number < 1 || static_cast<size_t>(number) > frames.size()) return nullptr;
    return &frames[static_cast<size_t>(number - 1)];
}

std::vector<std::pair<int, std::string>> PreparedLayout::layersInOrder() const {
    std::vector<std::pair<int, std::string>> order;
    for (const auto& [layer, number] : frameIndex) order.emplace_back(number, layer);
    // The map yields names in sorted order and the stable sort keeps that order within a frame
    // number: cap 2, base 2, arm 1 comes out as arm, base, cap.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return order;
}

PreparedLayout prepareLayout(const SheetLayout& layout, std::string name, bool canvasImage) {
    PreparedLayout out;
    out.name = std::move(name);
    out.frameIndex = layout.frameIndex;
    out.sheetContentWidth = layout.sheet.sheetContentWidth;
    out.sheetContentHeight = layout.sheet.sheetContentHeight;
    for (const LayoutFrame& f : layout.sheet.frames) {
        PreparedFrame p{.x = f.x, .y = f.y, .width = f.width, .height = f.height};
        // Each field falls back by itself: a frame at x 30, y 8 with only sourceY 5 gets srcX 30
        // and srcY 5.
        p.srcX = f.sourceX.value_or(f.x);
        p.srcY = f.sourceY.value_or(f.y);
        p.srcWidth = f.sourceWidth.value_or(f.width);
        p.srcHeight = f.sourceHeight.value_or(f.height);
        if (canvasImage) {
            // Needs srcX and srcY settled above. Only the place moves; width and height stay those
            // of the trimmed layer.
            p.x = p.srcX;
            p.y = p.srcY;
        }
        out.frames.push_back(p);
    }
    if (canvasImage && !out.frames.empty()) {
        out.sheetContentWidth = out.frames.back().srcWidth;
        out.sheetContentHeight = out.frames.back().srcHeight;
    }
    return out;
}

engine::Size fitToAspect(double width, double height, double ratio) {
    // At most one side shrinks. For ratio 1, a 200 x 100 box gives 2 > 1 and becomes 100 x 100;
    // for ratio 2, a 100 x 200 box gives 0.5 < 2 and becomes 100 x 50.
    if (width / height < ratio)
        height = width / ratio;
    else if (width / height > ratio)
        width = height * ratio;
    return {width, height};
}

FramePlacement placeFrame(const PreparedFrame& f, const SheetBox& box) {
    FramePlacement p;
    // Example: a 20 x 20 layer at (10, 40) on a 100 x 100 canvas has ox = 10 + 10 - 50 = -30 and
    // oy = 0. A 300 x 200 box centred at (160, 240) fits the canvas as 200 x 200, so sx = 2, the
    // layer shows as 40 x 40 and its centre is at (100, 240).
    p.ox = f.srcX + f.width / 2 - f.srcWidth / 2;
    p.oy = f.srcY + f.height / 2 - f.srcHeight / 2;
    engine::Size fitted = fitToAspect(box.width, box.height, f.srcWidth / f.srcHeight);
    p.fittedWidth = fitted.width;
    p.fittedHeight = fitted.height;
    p.sx = fitted.width / f.srcWidth;
    p.sy = fitted.height / f.srcHeight;
    p.shownWidth = f.width / f.srcWidth * fitted.width;
    p.shownHeight = f.height / f.srcHeight * fitted.height;
    p.x = p.ox * p.sx + box.centerX;
    p.y = p.oy * p.sy + box.centerY;
    return p;
}

}  // namespace ui
