// ScratchConfig: the twenty picture packs in their fixed order, the picture and
// thumbnail descriptors, the size of the game screen's buttons and the app's package name per
// store. Pure data with one rule (the package name); nothing here fails or changes at run time.
//
// The foundation cannot see this layer, so the composition root hands start-up a hook that
// runs publish() into the game's services ("loading UserData loads the content tables") and
// gives the foundation the one value it needs, the package name. The packs stay typed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "game/content/content_tables.hpp"

namespace game {

namespace ScratchConfig {

// The twenty packs in the chooser's order; scratchId is a 1-based position in this list.
const std::vector<ScratchPack>& packs();

inline const ContentImage colorImage{"color.jpg", 570, 360};
inline const ContentImage iconImage{"menu.png", 170, 108};
inline constexpr int buttonWidth = 40;
inline constexpr int buttonHeight = 40;

inline constexpr const char* googlePackageName = "com.Tarnwhistle.Mottlebay";
inline constexpr const char* amazonPackageName = "com.Tarnwhistle.Mottlebay";
inline constexpr const char* applePackageName = "com.Tarnwhistle.Mottlebay";

// The Google name for the target store "google" or on the simulator, the Apple name for
// "apple", the Amazon name for anything else.
std::string packageNameFor(std::string_view targetStore, bool onSimulator);

// The tables for a device of that target store, on the simulator or not.
ContentTables publish(std::string_view targetStore, bool onSimulator);

}  // namespace ScratchConfig

}  // namespace game
