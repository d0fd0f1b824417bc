/*
 * Turns one JSON record into a finished tile hanging in the caller's parent. The folder is settled
 * first because both pictures are loaded from it. The card is made without a size, and only when
 * the label exists can its measured width and height go to the layout, which then sizes the card
 * and places the rest. All parts are children of one group, so removing that group discards a
 * half-built tile.
 */
#include "game/scenes/menu_house_ad.hpp"

#include "engine/display/image_object.hpp"
#include "engine/display/rect_object.hpp"
#include "engine/display/text_object.hpp"
#include "game/menu/menu_layout.hpp"
#include "game/menu/rate_flow.hpp"

namespace game {

namespace {

// An absent key and a value that is not text both read as empty: a record with "image": 5 asks for
// a picture with an empty name instead of throwing.
std::string textOf(const nlohmann::json& record, const char* key) {
    const auto it = record.find(key);
    return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

engine::BaseDir houseAdBase(const nlohmann::json& record, foundation::Logger& logger) {
    const auto it = record.find("baseDir");
    // Compared as a plain string: a JSON compared with a C string makes a temporary JSON, which
    // GCC 12 at -O3 misreads as an out-of-bounds access.
    const std::string* base =
        it != record.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
    // A missing baseDir, or one that is not text, ends here without a warning; only text that
    // matches none of the four names reaches the log line below.
    if (!base || *base == "documents") return engine::BaseDir::Documents;
    if (*base == "resource") return engine::BaseDir::Resource;
    if (*base == "temporary") return engine::BaseDir::Temporary;
    if (*base == "applicationSupport") return engine::BaseDir::ApplicationSupport;
    logger.warning(menu::kChannel,
                   "unknown baseDir " + it->dump() + " of the house ad: looking in the documents folder");
    return engine::BaseDir::Documents;
}

engine::Group* buildMenuHouseAdTile(engine::DisplayTree& tree, engine::Group& parent,
                                    const nlohmann::json& record, const MenuTileText& label, double w,
                                    double h, foundation::Logger& logger) {
    using menu::TileLayout;
    const auto base = houseAdBase(record, logger);
    auto* tile = tree.newGroup(&parent);
    tile->name = "houseAd";
    auto* bg = tree.newRect(tile, {.cornerRadius = 5, .fill = {0, 0, 0, 1}});
    bg->alpha = 0.7;
    auto* icon = tree.newImage(tile, {.file = textOf(record, "image"),
                                      .base = base,
                                      .width = TileLayout::kIconSide,
                                      .height = TileLayout::kIconSide});
    if (!icon) {
        logger.warning(menu::kChannel,
                       "the house ad's icon " + textOf(record, "image") + " does not load: no tile");
        // The group and its dark card already hang in the parent, so they are taken out before
        // null is returned; otherwise an empty card would stay on the menu.
        tile->removeSelf();
        return nullptr;
    }
    icon->name = "icon";
    engine::DisplayObject* shown = nullptr;
    if (record.value("isFocused", false) == true) {
        // Both natural sizes must be above zero because the height below divides by their ratio.
        if (auto* button = tree.newImage(tile, {.file = textOf(record, "button"), .base = base});
            button && button->naturalWidth > 0 && button->naturalHeight > 0) {
            const double width = 0.9 * TileLayout::kIconSide;
            button->width = width;
            // Keeps the picture's proportions: one of 200 by 100 has the ratio 2 and becomes 81 by
            // 40.5.
            button->height = width / (button->naturalWidth / button->naturalHeight);
            shown = button;
        } else {
            // A picture that loaded without a usable size is already in the group and would
            // otherwise stay there beside the text label.
            if (button) button->removeSelf();
            logger.warning(menu::kChannel, "the house ad's button " + textOf(record, "button") +
                                               " does not load: the tile says more games");
        }
    }
    if (!shown)
        shown = tree.newText(
            tile, {.text = label.text, .font = label.font, .fontSize = label.fontSize, .fill = {1, 1, 1, 1}});
    shown->name = "label";
    const auto t = menu::houseAdTileLayout(shown->width, shown->height, w, h);
    bg->width = t.width;
    bg->height = t.height;
    // Anchor 0 makes y the icon's top edge, and anchor 1 below makes it the label's bottom edge,
    // which is how the layout gives the two positions.
    icon->anchorY = 0;
    icon->y = t.iconTop;
    shown->anchorY = 1;
    shown->y = t.labelBottom;
    tile->xScale = tile->yScale = TileLayout::kScale;
    tile->x = t.x;
    tile->y = t.y;
    return tile;
}

}  // namespace game
