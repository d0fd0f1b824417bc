// The main menu's house-ad tile: a dark card (black at 0.7, corners 5) with the record's icon
// stretched to 90 by 90 at its top and a label under it: the record's install-button picture,
// 81 wide, when the record is the focused app, else the "more games" text in white. The group
// is drawn at 0.9 with its right and bottom edges 5 inside the screen's corner.
//
// The tile belongs to the parent it is made in. Failures: an icon that does not load gives one
// warning on channel "menu_scene" and no tile; a focused record whose button picture does not
// load gets the text label instead.
#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/display/display_tree.hpp"
#include "foundation/log/logger.hpp"

namespace game {

struct MenuTileText {
    std::string text;  // translate("more_games", "more_games")
    std::string font;
    double fontSize = 14;
};

// Null when the icon does not load. w and h are the screen's content size.
engine::Group* buildMenuHouseAdTile(engine::DisplayTree& tree, engine::Group& parent,
                                    const nlohmann::json& record, const MenuTileText& label, double w,
                                    double h, foundation::Logger& logger);

// Where the record's pictures live: the ad layer keeps what it fetched in the documents folder
// unless the record names another.
engine::BaseDir houseAdBase(const nlohmann::json& record, foundation::Logger& logger);

}  // namespace game
