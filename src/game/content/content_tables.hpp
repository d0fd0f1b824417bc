// What the content tables publish when the player's data loads: the twenty packs, the picture
// and thumbnail descriptors, the size of the game screen's buttons and the package names. A
// plain value the game layer keeps (GameServices); the screens read it, nothing changes it.
#pragma once

#include <optional>
#include <string>
#include <vector>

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

// A picture descriptor: file name and size in content units.
struct ContentImage {
    std::string name;
    int width = 0;
    int height = 0;
    bool operator==(const ContentImage&) const = default;
};

struct ContentTables {
    std::vector<ScratchPack> packs;
    ContentImage colorImage, iconImage;
    int buttonWidth = 0, buttonHeight = 0;
    std::string googlePackageName, amazonPackageName, applePackageName;
    // The package name for this device's store (see ScratchConfig::packageNameFor).
    std::string packageName;
};

}  // namespace game
