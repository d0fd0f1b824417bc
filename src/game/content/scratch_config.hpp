// ScratchConfig: the twenty picture packs in their fixed order, the picture and
// thumbnail descriptors, the size of the game screen's buttons and the app's package name per
// store. Pure data with one rule (the package name); nothing here fails or changes at run time.
//
// The foundation cannot see this layer, so the composition root sets the context's
// loadContentTables hook to publish(); UserData::init runs it ("loading UserData loads the
// content tables"). The context keeps the packs as JSON records (ctx.packs); a screen turns one
// back into a ScratchPack with ctx.packs[i].get<game::ScratchPack>().
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/startup/app_context.hpp"

namespace game {

// One picture. name equals folder in every pack; text (the vehicle's name) is optional in the
// format, as is winAnimation (a key of RewardsConfig), which no pack has.
struct ScratchPack {
    std::string name;
    std::optional<std::string> text;
    std::string sound;        // sound category "Game"
    std::string voice;        // sound category "Game"
    std::string folder;       // under "Resource/": color.jpg and menu.png
    std::string winParticle;  // a key of ParticleConfig, or "random"
    std::optional<std::string> winAnimation;

    bool operator==(const ScratchPack&) const = default;
};

// Optional fields are left out of the record when empty. from_json reads what to_json wrote;
// it throws nlohmann::json::exception on a record without the required fields.
void to_json(nlohmann::json& j, const ScratchPack& pack);
void from_json(const nlohmann::json& j, ScratchPack& pack);

namespace ScratchConfig {

// The twenty packs in the chooser's order; scratchId is a 1-based position in this list.
const std::vector<ScratchPack>& packs();
// The same list as the JSON records the context publishes.
nlohmann::json packsJson();

inline const foundation::ContentImage colorImage{"color.jpg", 570, 360};
inline const foundation::ContentImage iconImage{"menu.png", 170, 108};
inline constexpr int buttonWidth = 40;
inline constexpr int buttonHeight = 40;

inline constexpr const char* googlePackageName = "com.Tarnwhistle.Mottlebay";
inline constexpr const char* amazonPackageName = "com.Tarnwhistle.Mottlebay";
inline constexpr const char* applePackageName = "com.Tarnwhistle.Mottlebay";

// The Google name for the target store "google" or on the simulator, the Apple name for
// "apple", the Amazon name for anything else.
std::string packageNameFor(std::string_view targetStore, bool onSimulator);

// Sets packs, colorImage, iconImage, buttonWidth, buttonHeight, the three store package names
// and packageName (from the device's target store and ctx.onSimulator) in the context.
void publish(foundation::AppContext& ctx);

}  // namespace ScratchConfig

}  // namespace game
