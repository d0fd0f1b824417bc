/*
 * Reduces the records to one title length and the measured tiles to their corners, keeping no
 * state between calls.
 */
#include "game/scenes/more_games_layout.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace game::more_games {

int longestTitleBytes(const std::vector<nlohmann::json>& records) {
    size_t longest = 0;
    for (const auto& record : records) {
        if (!record.is_object()) continue;
        const auto it = record.find("title");
        if (it != record.end() && it->is_string())
            longest = std::max(longest, it->get_ref<const std::string&>().size());
    }
    return static_cast<int>(longest);
}

std::vector<engine::Point> placeTiles(const std::vector<engine::Size>& tiles) {
    std::vector<engine::Point> at;
    at.reserve(tiles.size());
    double rowTop = kFirstRowTop;
    for (size_t i = 0; i < tiles.size(); ++i) {
        const size_t k = i + 1;
        // k counts from 1, so tiles 1, 5 and 9 open a row, and at.back() is read only once an
        // entry exists. Four tiles 100 wide get x 20, 140, 260 and 380.
        const double x = k % kColumns == 1 ? kLeftMargin : at.back().x + tiles[i - 1].width + kGap;
        at.push_back({x, rowTop});
        // The row below starts under this row's last tile, whatever its neighbours measure.
        if (k % kColumns == 0) rowTop += tiles[i].height + kRowGap;
    }
    return at;
}

}  // namespace game::more_games
