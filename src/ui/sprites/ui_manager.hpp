// UIManager, the maker's template's way to put a whole sheet on screen in one call, through the
// older sheet handler (legacy_sheet_handler.hpp); the running game does not use it.
//
// createSheet builds, on the stage: with blockTouch, first a fully transparent, hit-testable
// rectangle of the box that takes every touch and tap (handed to handleLayer as "uiBackground"),
// then every layer of the sheet fitted into the box, each handed to handleLayer before it goes
// into the layers' group. Both stay on the stage, owned by the display tree; it answers nothing.
// A layout or sheet that does not load is said once (sheet_handler.hpp) and nothing is built,
// not even the touch blocker. The handler it is given must outlive it.
#pragma once

#include <functional>
#include <string>

#include "engine/display/display_object.hpp"
#include "ui/sprites/legacy_sheet_handler.hpp"

namespace ui {

struct UIManagerCallbacks {
    // Called with every layer made (null when a layer's image could not be made) and its name.
    std::function<void(engine::DisplayObject* layer, const std::string& layerName)> handleLayer;
};

struct UISheetDef {
    bool blockTouch = false;
    std::string layoutName;      // the layout file in the resource tree, without ".json"
    std::string imageSheetName;  // the sheet image in the resource tree
    double targetWidth = 0, targetHeight = 0, centerPosX = 0, centerPosY = 0;
    UIManagerCallbacks callbacks;
};

class UIManager {
  public:
    UIManager(LegacySheetHandler& sheets, engine::DisplayTree& tree) : m_sheets(sheets), m_tree(tree) {}

    void init() {}
    void createSheet(const UISheetDef& def);

  private:
    LegacySheetHandler& m_sheets;
    engine::DisplayTree& m_tree;
};

}  // namespace ui
