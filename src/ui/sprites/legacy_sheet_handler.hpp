// The older copy of sheetHandler that the maker's template keeps (lib/scripts/ui): UIManager
// and the template's reward-particle factory build through it; the running game loads neither.
// It places layers exactly as SheetHandler does (sheet_handler.hpp) and differs only here:
// - createSheet reads the sheet image from the resource tree always, and also answers the layout
//   as loaded, whose frame list the particle factory counts;
// - createImageRect first logs "Creating puzzle piece for index " and the layer (DUMP, channel
//   "sheetHandler"), and keeps no mask field on the layer (the mask file is still checked);
// - there is no createFramesWithMask and no getScale; getWidthToHeightRatio is its own.
// Ownership and failures are SheetHandler's.
#pragma once

#include <optional>
#include <string_view>

#include "ui/sprites/sheet_handler.hpp"

namespace ui {

struct LegacyBuiltSheet {
    PreparedLayout layout;
    engine::ImageSheet imageSheet;
    SheetLayout loaded;  // the layout as read; its frames are loaded.getSheet().frames
};

class LegacySheetHandler {
  public:
    LegacySheetHandler(foundation::Logger& logger, const engine::Storage& storage, engine::DisplayTree& tree);

    std::optional<LegacyBuiltSheet> createSheet(std::string_view layoutName, std::string_view imageFile,
                                                bool canvasImage = false);
    std::optional<SheetImage> createImageRect(const engine::ImageSheet& sheet, const PreparedLayout& layout,
                                              const LayerRef& layer, const SheetBox& box,
                                              const SheetMaskDef& mask = {}) {
        return m_handler.createImageRect(sheet, layout, layer, box, mask);
    }
    engine::Group* createAllFrames(const engine::ImageSheet& sheet, const PreparedLayout& layout,
                                   const SheetBox& box, const SheetMaskDef& mask = {},
                                   const LayerCallback& onLayer = {}) {
        return m_handler.createAllFrames(sheet, layout, box, mask, onLayer);
    }

    // Frame 1's canvas, width over height (its own rectangle's when it has no canvas size);
    // nullopt (said once) when the layout does not load.
    std::optional<double> getWidthToHeightRatio(std::string_view layoutName);

  private:
    SheetHandler m_handler;
};

}  // namespace ui
