/*
 * Holds the fixed table of reward animations and looks entries up by key. reward goes through
 * rewards, so whichever is called first builds the table.
 */
#include "game/content/rewards_config.hpp"

#include <nlohmann/json.hpp>

namespace game::RewardsConfig {

const nlohmann::json& rewards() {
    // Built once, on the first call, and constant afterwards, so references and pointers into it
    // stay valid until the program's statics are destroyed.
    static const nlohmann::json table = [] {
        // A std::string is needed because two character pointers cannot be joined with +.
        const std::string dir = kFolder;
        return nlohmann::json{
            {"ufoReward",
             {{"image", dir + "ufo.png"},
              {"sound", dir + "ufo.mp3"},
              {"desc",
               {{"y1", 0.66},
                {"y2", 0.33},
                {"width", 256},
                {"height", 193},
                {"numFrames", 2},
                {"count", 2},
                {"time", 250},
                {"scale", 0.3},
                {"startFromLeft", true}}}}},
            {"owlReward",
             {{"image", dir + "owl.png"},
              {"sound", dir + "owl.mp3"},
              {"desc",
               {{"y1", 0.3},
                {"y2", 0.1},
                {"width", 256},
                {"height", 180},
                {"numFrames", 2},
                {"count", 2},
                {"time", 250},
                {"scale", 0.3},
                {"rotateIfTouched", {{"angle", 360}, {"time", 500}}}}}}},
        };
    }();
    return table;
}

// The pointer refers into the shared table and must not be deleted. Keys match exactly, including
// case.
const nlohmann::json* reward(const std::string& key) {
    const auto& t = rewards();
    auto it = t.find(key);
    return it == t.end() ? nullptr : &*it;
}

}  // namespace game::RewardsConfig
