/*
 * Reads a sheet layout, cuts the sheet image by it and places its layers as separate images fitted
 * into a box. createSheet comes first, and its two results are then passed together to the placing
 * methods, because a frame number has to mean the same rectangle in both. Whole popups go through
 * buildFrames, which calls createImageRect for each named layer, lets the callback see it and then
 * groups it. The handler stores no sheet or layer between calls, and a failed step answers with an
 * empty result instead of throwing.
 */
#include "ui/sprites/sheet_handler.hpp"

#include <string>
#include <utility>
#include <vector>

#include <algorithm>

#include "engine/display/image_object.hpp"
#include "engine/storage/image_header.hpp"
#include "engine/storage/json_reader.hpp"
#include "engine/storage/storage.hpp"

namespace ui {

namespace {

constexpr const char* kChannel = "sheetHandler";

// Shows only the part of the image inside the mask's box around the image's centre: the shown
// part of the picture and the size shrink alike on both sides, so the centre stays put.
void clipToMask(engine::ImageObject& image, const SheetMask& mask) {
    // Each axis is cut on its own, and a mask at least as large as the image changes nothing. An
    // image 100 wide showing 200 source pixels has perX 2; under a mask 60 wide it loses 20 on
    // each side, so the source starts 40 pixels further right and is 120 wide.
    const double width = std::min(image.width, mask.width), height = std::min(image.height, mask.height);
    if (width >= image.width && height >= image.height) return;
    engine::Rect part = image.source.value_or(engine::Rect{0, 0, image.naturalWidth, image.naturalHeight});
    // The source part and the image can differ in size, so the cut is converted to source units;
    // an image of zero size gets a ratio of 0 instead of a division by zero.
    const double perX = image.width > 0 ? part.width / image.width : 0;
    const double perY = image.height > 0 ? part.height / image.height : 0;
    part.x += (image.width - width) / 2 * perX;
    part.y += (image.height - height) / 2 * perY;
    part.width = width * perX;
    part.height = height * perY;
    image.source = part;
    image.width = width;
    image.height = height;
}

std::string layerText(const LayerRef& layer) {
    if (const auto* name = std::get_if<std::string>(&layer)) return *name;
    return std::to_string(std::get<int>(layer));
}

}  // namespace

// The public constructor fixes the current behaviour; the other flavour can be chosen only through
// the private constructor, which LegacySheetHandler reaches as a friend.
SheetHandler::SheetHandler(foundation::Logger& logger, const engine::Storage& storage,
                           engine::DisplayTree& tree)
    : SheetHandler(logger, storage, tree, Flavour::Current) {}

SheetHandler::SheetHandler(foundation::Logger& logger, const engine::Storage& storage,
                           engine::DisplayTree& tree, Flavour flavour)
    : m_logger(logger), m_storage(storage), m_tree(tree), m_flavour(flavour) {}

// Resolves, reads, decodes and checks the layout in that order, and stops at the first step that
// fails. The name comes without its extension: "lib/popups/RatePopup/rate_popup" reads
// rate_popup.json in that folder.
std::optional<SheetLayout> SheetHandler::loadLayout(std::string_view layoutName) {
    std::string file = std::string(layoutName) + ".json";
    std::filesystem::path path = m_storage.pathFor(file, engine::BaseDir::Resource);
    if (path.empty()) return std::nullopt;  // a refused name: storage said so
    std::optional<std::string> text = m_storage.readFile(path);
    if (!text) {
        // A file that is there but unreadable was reported by storage; a missing one is ours to say.
        if (!m_storage.exists(path)) m_logger.warning(kChannel, "no sheet layout " + file);
        return std::nullopt;
    }
    std::string why;
    std::optional<nlohmann::json> doc = engine::parseJson(*text, &why);
    if (!doc) {
        m_logger.warning(kChannel, "sheet layout " + file + " does not decode: " + why);
        return std::nullopt;
    }
    // The result holds either the layout or a string with the reason it was refused, so the string
    // is tested for before the layout is taken out.
    auto layout = SheetLayout::fromJson(*doc);
    if (auto* bad = std::get_if<std::string>(&layout)) {
        m_logger.warning(kChannel, "sheet layout " + file + " is refused: " + *bad);
        return std::nullopt;
    }
    return std::get<SheetLayout>(std::move(layout));
}

std::optional<BuiltSheet> SheetHandler::createSheet(std::string_view layoutName, std::string_view imageFile,
                                                    engine::BaseDir base, bool canvasImage) {
    std::optional<SheetLayout> loaded = loadLayout(layoutName);
    if (!loaded) return std::nullopt;
    return cutSheet(*loaded, layoutName, imageFile, base, canvasImage);
}

std::optional<BuiltSheet> SheetHandler::cutSheet(const SheetLayout& loaded, std::string_view layoutName,
                                                 std::string_view imageFile, engine::BaseDir base,
                                                 bool canvasImage) {
    PreparedLayout layout = prepareLayout(loaded, std::string(layoutName), canvasImage);
    engine::ImageSheetDef def{.file = std::string(imageFile),
                              .base = base,
                              .contentWidth = layout.sheetContentWidth,
                              .contentHeight = layout.sheetContentHeight};
    // The frames go in exactly in the layout's order. createImageRect uses one number both for the
    // layout's frame and for the sheet's image, so sorting or skipping here would show the wrong
    // picture for a layer.
    for (const PreparedFrame& f : layout.frames) def.frames.push_back({f.x, f.y, f.width, f.height});
    std::optional<engine::ImageSheet> sheet = m_tree.newImageSheet(def);
    if (!sheet) return std::nullopt;  // the display tree said why
    return BuiltSheet{std::move(layout), std::move(*sheet)};
}

// Only the picture's header is read, since the clipping needs its size and not its pixels. The
// mask's x and y keep their default of 0, which centres it on the layer.
std::optional<SheetMask> SheetHandler::makeMask(const std::string& file) {
    std::filesystem::path path = m_storage.pathFor(file, engine::BaseDir::Resource);
    if (path.empty() || !m_storage.exists(path)) {
        m_logger.warning(kChannel, "no mask file " + file);
        return std::nullopt;
    }
    std::string error;
    const auto header = engine::readImageHeader(path, &error);
    if (!header) {
        m_logger.warning(kChannel, "mask file " + file + " is not a picture: " + error);
        return std::nullopt;
    }
    return SheetMask{.file = file,
                     .width = static_cast<double>(header->width),
                     .height = static_cast<double>(header->height)};
}

std::optional<SheetImage> SheetHandler::createImageRect(const engine::ImageSheet& sheet,
                                                        const PreparedLayout& layout, const LayerRef& layer,
                                                        const SheetBox& box, const SheetMaskDef& mask) {
    if (m_flavour == Flavour::Older)
        m_logger.dump(kChannel, "Creating puzzle piece for index " + layerText(layer));
    // A name is looked up and a number is taken as it is. An unknown name leaves the index empty
    // and a number without a frame gives a null frame, so both end in the same warning, before any
    // image is made.
    std::optional<int> index;
    if (const auto* name = std::get_if<std::string>(&layer))
        index = layout.getFrameIndex(*name);
    else
        index = std::get<int>(layer);
    const PreparedFrame* frame = index ? layout.frame(*index) : nullptr;
    if (!frame) {
        m_logger.warning(kChannel, "Invalid index number");
        return std::nullopt;
    }

    FramePlacement p = placeFrame(*frame, box);
    m_logger.dump(kChannel, "layer", layerText(layer), "frame", frame->toJson());
    m_logger.dump(kChannel, "ox, oy", p.ox, p.oy, "sx, sy", p.sx, p.sy);
    m_logger.dump(kChannel, "centre", box.centerX, box.centerY, "W, H", box.width, box.height, "fitted W, H",
                  p.fittedWidth, p.fittedHeight);
    m_logger.dump(kChannel, "position", p.x, p.y, "shown size", p.shownWidth, p.shownHeight);

    engine::ImageObject* image = m_tree.newImage(nullptr, sheet, *index);
    if (!image) return std::nullopt;  // the display tree said why
    SheetImage placed{.image = image, .index = *index, .id = *index};
    // The scale must be taken before the mask is applied, because clipToMask narrows image->width.
    // An image 100 wide to be shown at 50 gets 0.5; measured after a clip to 60 it would get about
    // 0.83 and the layer would be drawn too large. One factor serves both axes, and a width of
    // zero gives scale 0.
    placed.targetScale = image->width > 0 ? p.shownWidth / image->width : 0;
    image->xScale = image->yScale = placed.targetScale;
    if (mask.enabled) {
        // A mask that cannot be read leaves the layer whole; the layer is still placed.
        std::optional<SheetMask> made = makeMask(mask.file);
        if (made) clipToMask(*image, *made);
        // The older module set the mask without a place and kept no field of it.
        if (made && m_flavour == Flavour::Current) placed.mask = made;
    }
    image->x = placed.targetX = p.x;
    image->y = placed.targetY = p.y;
    // These are the sizes of the whole frame, so for a clipped layer they are larger than the part
    // that shows.
    placed.targetWidth = p.shownWidth;
    placed.targetHeight = p.shownHeight;
    return placed;
}

// The group is returned even when some or all layers failed, so a caller cannot tell from it that
// a layer is missing; the callback can, by its null layer.
engine::Group* SheetHandler::buildFrames(const engine::ImageSheet& sheet, const PreparedLayout& layout,
                                         const SheetBox& box,
                                         const std::function<SheetMaskDef(const std::string&)>& maskFor,
                                         const LayerCallback& onLayer) {
    engine::Group* group = m_tree.newGroup(nullptr);
    for (const auto& [number, name] : layout.layersInOrder()) {
        std::optional<SheetImage> placed = createImageRect(sheet, layout, name, box, maskFor(name));
        // The callback also runs for a layer that could not be made, with null and the name. It
        // gets the address of a local record that ends with this turn of the loop, and it runs
        // before the insert, while the image is still on the stage.
        if (onLayer) onLayer(placed ? &*placed : nullptr, name);
        // A callback that removed its layer wants it gone, not back in the group.
        if (placed && !placed->image->isRemoved()) group->insert(*placed->image);
    }
    return group;
}

engine::Group* SheetHandler::createAllFrames(const engine::ImageSheet& sheet, const PreparedLayout& layout,
                                             const SheetBox& box, const SheetMaskDef& mask,
                                             const LayerCallback& onLayer) {
    // Capturing the mask by reference is enough, since buildFrames calls the lambda only before it
    // returns.
    return buildFrames(
        sheet, layout, box, [&](const std::string&) { return mask; }, onLayer);
}

engine::Group* SheetHandler::createFramesWithMask(const engine::ImageSheet& sheet,
                                                  const PreparedLayout& layout, const SheetBox& box,
                                                  const MaskChooser& chooser, const LayerCallback& onLayer) {
    return buildFrames(
        sheet, layout, box,
        [&](const std::string& name) {
            // Calling an empty std::function throws, so a missing chooser is answered here with no
            // mask, the same as a chooser that gives nullopt for the layer.
            if (!chooser) return SheetMaskDef{};
            std::optional<std::string> file = chooser(name);
            return file ? SheetMaskDef{.enabled = true, .file = *file} : SheetMaskDef{};
        },
        onLayer);
}

// Frame 1 stands for the canvas of the whole sheet. A canvas of 512 by 512 in a box of 800 by 600
// is fitted to 600 by 600, which gives a scale of 600 / 512, about 1.17, on both axes. A layout
// without a frame 1 gives zeros throughout, so a caller that divides by the scale must check it
// first.
ScaleFit SheetHandler::getScale(const PreparedLayout& layout, double width, double height) const {
    const PreparedFrame* first = layout.frame(1);
    if (!first) return {};
    engine::Size fitted = fitToAspect(width, height, first->srcWidth / first->srcHeight);
    return {fitted.width / first->srcWidth, fitted.height / first->srcHeight, fitted.width, fitted.height};
}

}  // namespace ui
