// RewardsConfig: the reward animations a pack may name with winAnimation (no pack
// names one, so the running game never shows them). Each is {image, sound, desc}: image and
// sound are full resource paths under "Resource/Reward/"; desc is read only by the reward
// animation component, which decides what its fields mean.
#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

namespace game {

namespace RewardsConfig {

inline constexpr const char* kFolder = "Resource/Reward/";

// "ufoReward" and "owlReward".
const nlohmann::json& rewards();
// The animation of a key, or null when there is none.
const nlohmann::json* reward(const std::string& key);

}  // namespace RewardsConfig

}  // namespace game
