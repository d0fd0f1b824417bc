/*
 * Loads a sheet through the handler, then builds an optional touch blocker and the sheet's layers
 * over the same target box. The handleLayer callback ties the two together: it gets the blocker
 * first, then whatever createAllFrames reports through onLayer.
 */
#include "ui/sprites/ui_manager.hpp"

#include "engine/display/image_object.hpp"
#include "engine/display/rect_object.hpp"

namespace ui {

void UIManager::createSheet(const UISheetDef& def) {
    // Loaded before anything is drawn, so a layout that fails leaves no touch blocker behind.
    std::optional<LegacyBuiltSheet> sheet = m_sheets.createSheet(def.layoutName, def.imageSheetName);
    if (!sheet) return;
    const auto& handleLayer = def.callbacks.handleLayer;
    if (def.blockTouch) {
        engine::RectObject* blocker = m_tree.newRect(
            nullptr,
            {.x = def.centerPosX, .y = def.centerPosY, .width = def.targetWidth, .height = def.targetHeight});
        blocker->alpha = 0;
        blocker->isHitTestable = true;
        blocker->addTouchListener([](const engine::TouchEvent&) { return true; });
        blocker->addTapListener([](const engine::TapEvent&) { return true; });
        if (handleLayer) handleLayer(blocker, "uiBackground");
    }
    // Stays empty when the caller gave no handleLayer. Otherwise it refers to the handler inside
    // def rather than copying it, so it must not be called once def is gone.
    LayerCallback onLayer;
    if (handleLayer)
        onLayer = [&](SheetImage* layer, const std::string& name) {
            handleLayer(layer ? layer->image : nullptr, name);
        };
    m_sheets.createAllFrames(sheet->imageSheet, sheet->layout,
                             {.width = def.targetWidth,
                              .height = def.targetHeight,
                              .centerX = def.centerPosX,
                              .centerY = def.centerPosY},
                             {}, onLayer);
}

}  // namespace ui
