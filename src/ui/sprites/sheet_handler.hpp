// sheetHandler: rebuilds a popup's design on screen from its sprite sheet. Every popup was drawn
// on a square design canvas (512 x 512) and packed into one sheet image of trimmed layers; the
// handler fits that canvas into the caller's box (keeping its aspect ratio, centred on the box's
// centre) and places every layer as an image of its own, at its design place and scale, so each
// layer's touch area is exactly its own frame and a popup can wire each layer by name.
//
// How a popup uses it:
//
//   auto sheet = handler.createSheet("lib/popups/RatePopup/rate_popup",
//                                    "lib/popups/RatePopup/rate_popup.png");
//   if (!sheet) return;  // said why, once
//   engine::Group* group = handler.createAllFrames(
//       sheet->imageSheet, sheet->layout, {.width = 0.8 * w, .height = 0.8 * h, .centerX = cx, .centerY =
//       cy},
//       {}, [&](SheetImage* layer, const std::string& name) { ... wire layer->image by name ... });
//
// The layout name is the layout file's path in the resource tree without ".json" (sheet_layout.hpp
// gives the format). The layer images are made on the stage and put into the group, lowest frame
// number first (so a higher number lies above); the group is made on the stage and owned by the
// display tree like any object: removeSelf() on it removes the whole popup.
//
// Ownership: the handler holds references to the logger, the storage and the display tree, which
// must outlive it; it keeps nothing between calls. The layer callback runs before the layer is
// put into the group; it may remove the image, which is then left out of the group.
//
// Failures: a missing layout, one that does not decode or is not a layout (sheet_layout.hpp), or a
// sheet image that is missing, does not decode or does not hold the layout's frames, gives one
// line (channel "sheetHandler", or "storage"/"display" where the file was read or decoded) and
// nullopt; nothing is built. A layer that names no frame gives the warning "Invalid index number"
// and no image. Every placement logs its arithmetic at DUMP level on channel "sheetHandler".
//
// Masks: the display engine has no picture masks, so a mask is applied with its clipping: the
// layer shows, and takes touches in, only the part inside the mask picture's box (its size in
// content units), centred on the layer at the mask's place (0, 0). The mask's shades are not
// read: a mask is taken as white inside its box. A mask file that is missing or not a picture
// is one warning and no mask. No popup of the game asks for one.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "engine/display/display_tree.hpp"
#include "engine/display/image_sheet.hpp"
#include "engine/engine_fwd.hpp"
#include "engine/storage/base_dir.hpp"
#include "foundation/log/logger.hpp"
#include "ui/sprites/sheet_layout.hpp"

namespace ui {

// What createSheet gives: the prepared copy of the layout and the image sheet cut by it.
struct BuiltSheet {
    PreparedLayout layout;
    engine::ImageSheet imageSheet;
};

// A layer by name (looked up in frameIndex) or by frame number (from 1).
using LayerRef = std::variant<std::string, int>;

struct SheetMask {
    std::string file;  // in the resource tree
    double x = 0, y = 0;
    double width = 0, height = 0;  // the picture's size, content units
};

// Masking for createImageRect and createAllFrames: with `enabled`, every layer gets `file`.
struct SheetMaskDef {
    bool enabled = false;
    std::string file;
};

// One placed layer: the image and the fields the game's layer handlers read. The image belongs
// to the display tree; the pointer is good while the image is in the tree.
struct SheetImage {
    engine::ImageObject* image = nullptr;
    double targetX = 0, targetY = 0;           // its computed position (the frame's centre)
    double targetScale = 1;                    // its uniform scale
    double targetWidth = 0, targetHeight = 0;  // its size on screen
    bool isTouched = false, isDragEnabled = true, isActive = false, isCompleted = false;
    int index = 0, id = 0;          // both the frame number
    std::optional<SheetMask> mask;  // when masked
};

// Called for every layer, in drawing order; the layer is null only when its image could not be
// made. The record lives for the call: copy what is kept (the image itself lives in the tree).
using LayerCallback = std::function<void(SheetImage* layer, const std::string& layerName)>;
// For createFramesWithMask: the mask file for a layer, or nullopt to leave it unmasked.
using MaskChooser = std::function<std::optional<std::string>(const std::string& layerName)>;

// getScale's answer: canvas units to content units on each axis, and the fitted canvas size.
struct ScaleFit {
    double xScale = 0, yScale = 0, width = 0, height = 0;
};

class SheetHandler {
  public:
    SheetHandler(foundation::Logger& logger, const engine::Storage& storage, engine::DisplayTree& tree);

    // Loads the layout (from the resource tree), prepares a copy of it (prepareLayout) and cuts
    // the sheet image (from `base`) by it. With canvasImage the image is the design canvas itself.
    std::optional<BuiltSheet> createSheet(std::string_view layoutName, std::string_view imageFile,
                                          engine::BaseDir base = engine::BaseDir::Resource,
                                          bool canvasImage = false);

    // Places one layer in the box: made on the stage (the caller moves it into a group),
    // scaled uniformly to its shown size and centred on its design place.
    std::optional<SheetImage> createImageRect(const engine::ImageSheet& sheet, const PreparedLayout& layout,
                                              const LayerRef& layer, const SheetBox& box,
                                              const SheetMaskDef& mask = {});

    // Every named layer in a new group on the stage (see the header comment).
    engine::Group* createAllFrames(const engine::ImageSheet& sheet, const PreparedLayout& layout,
                                   const SheetBox& box, const SheetMaskDef& mask = {},
                                   const LayerCallback& onLayer = {});

    // As createAllFrames, each layer masked by what `chooser` gives for its name; no chooser, no masks.
    engine::Group* createFramesWithMask(const engine::ImageSheet& sheet, const PreparedLayout& layout,
                                        const SheetBox& box, const MaskChooser& chooser = {},
                                        const LayerCallback& onLayer = {});

    // The fitting of frame 1's canvas into width x height.
    ScaleFit getScale(const PreparedLayout& layout, double width, double height) const;

  private:
    friend class LegacySheetHandler;
    // The older copy of this module differs in a log line and in how it sets masks.
    enum class Flavour { Current, Older };
    SheetHandler(foundation::Logger& logger, const engine::Storage& storage, engine::DisplayTree& tree,
                 Flavour flavour);

    std::optional<SheetLayout> loadLayout(std::string_view layoutName);
    // createSheet's steps after loading: the prepared copy and the image sheet cut by it.
    std::optional<BuiltSheet> cutSheet(const SheetLayout& loaded, std::string_view layoutName,
                                       std::string_view imageFile, engine::BaseDir base, bool canvasImage);
    std::optional<SheetMask> makeMask(const std::string& file);
    // createAllFrames and createFramesWithMask: the mask of each layer from maskFor.
    engine::Group* buildFrames(const engine::ImageSheet& sheet, const PreparedLayout& layout,
                               const SheetBox& box,
                               const std::function<SheetMaskDef(const std::string&)>& maskFor,
                               const LayerCallback& onLayer);

    foundation::Logger& m_logger;
    const engine::Storage& m_storage;
    engine::DisplayTree& m_tree;
    Flavour m_flavour = Flavour::Current;
};

}  // namespace ui
