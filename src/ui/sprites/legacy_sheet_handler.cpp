/*
 * Wraps a SheetHandler built in its Older flavour, so layers are placed by the same code. Building
 * a sheet calls that handler's private steps one by one, loading and then cutting, because the
 * loaded layout has to survive to be handed back.
 */
#include "ui/sprites/legacy_sheet_handler.hpp"

#include <utility>

namespace ui {

LegacySheetHandler::LegacySheetHandler(foundation::Logger& logger, const engine::Storage& storage,
                                       engine::DisplayTree& tree)
    : m_handler(logger, storage, tree, SheetHandler::Flavour::Older) {}

std::optional<LegacyBuiltSheet> LegacySheetHandler::createSheet(std::string_view layoutName,
                                                                std::string_view imageFile,
                                                                bool canvasImage) {
    std::optional<SheetLayout> loaded = m_handler.loadLayout(layoutName);
    if (!loaded) return std::nullopt;
    std::optional<BuiltSheet> built =
        m_handler.cutSheet(*loaded, layoutName, imageFile, engine::BaseDir::Resource, canvasImage);
    if (!built) return std::nullopt;
    // cutSheet only reads the loaded layout, so it can be moved out here, after its last use.
    return LegacyBuiltSheet{std::move(built->layout), std::move(built->imageSheet), std::move(*loaded)};
}

std::optional<double> LegacySheetHandler::getWidthToHeightRatio(std::string_view layoutName) {
    std::optional<SheetLayout> loaded = m_handler.loadLayout(layoutName);
    if (!loaded) return std::nullopt;
    const LayoutFrame& first = loaded->sheet.frames.front();  // a layout has a frame at least
    // Each axis falls back by itself; a canvas of 512 x 256 gives 2. fromJson accepts only
    // positive sizes, so the divisor is not zero.
    return first.sourceWidth.value_or(first.width) / first.sourceHeight.value_or(first.height);
}

}  // namespace ui
