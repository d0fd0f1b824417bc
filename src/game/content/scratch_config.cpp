/*
 * Builds the list of picture packs and bundles it with the image descriptors, button sizes and
 * store names into one ContentTables value. packs() holds the single list, and publish() gathers
 * it with the constants, asking packageNameFor for the one field that depends on the device.
 * Results rest on constants and arguments alone, so the calls may come in any order and be
 * repeated.
 */
#include "game/content/scratch_config.hpp"

namespace game {

namespace ScratchConfig {

namespace {

// The five arguments have the same type, so two swapped by mistake still compile; keep to folder,
// text, sound, voice, particle.
ScratchPack pack(const char* folder, const char* text, const char* sound, const char* voice,
                 const char* winParticle) {
    // One string fills both name and folder, so the two cannot differ. No pack built here has a
    // winAnimation.
    return ScratchPack{.name = folder,
                       .text = text,
                       .sound = sound,
                       .voice = voice,
                       .folder = folder,
                       .winParticle = winParticle,
                       .winAnimation = std::nullopt};
}

}  // namespace

// The list is made on the first call and lives until the program ends, so the returned reference
// stays valid. Moving or inserting a row changes which picture a scratchId opens: 1 is "Scratch4"
// and 3 is "Scratch5".
const std::vector<ScratchPack>& packs() {
    // The ids are not in list order: the first picture is "Scratch4", the truck.
    static const std::vector<ScratchPack> list = {
        pack("Scratch4", "Truck", "truck", "voice_truck", "truck"),
        pack("Scratch13", "Motorcycle", "motorcycle", "voice_motorcycle", "fire_truck"),
        pack("Scratch5", "Tractor", "tractor", "voice_tractor", "tractor"),
        pack("Scratch7", "Taxi", "car_horn", "voice_taxi", "towing_car"),
        pack("Scratch3", "Tuc tuc", "tuctuc", "voice_tuc_tuc", "cement_truck"),
        pack("Scratch18", "Excavator", "excavator", "voice_excavator", "excavator"),
        pack("Scratch9", "Forrest harvester", "forrest_harvester", "voice_forrest_harvester", "road_signs"),
        pack("Scratch11", "School bus", "bus", "voice_school_bus", "road_signs3"),
        pack("Scratch15", "Helicopter", "helicopter", "voice_helicopter", "cement_truck"),
        pack("Scratch17", "Fishing boat", "fishing_boat", "voice_fishing_boat", "sailing_boat"),
        pack("Scratch19", "Dumper", "dumper", "voice_dumper", "truck2"),
        pack("Scratch12", "Police car", "police_car", "voice_police_car", "excavator"),
        pack("Scratch6", "Timber truck", "truck", "voice_timber_truck", "dumper"),
        pack("Scratch8", "Tank", "tank", "voice_tank", "truck2"),
        pack("Scratch1", "Water scooter", "jetski", "voice_water_scooter", "sailing_boat"),
        pack("Scratch20", "Bulldozer", "bulldozer", "voice_bulldozer", "road_signs"),
        pack("Scratch16", "Harvester", "harvester", "voice_harvester", "tractor"),
        pack("Scratch2", "Grader", "grader", "voice_grader", "fire_truck"),
        pack("Scratch14", "Limousine", "car2", "voice_limousine", "truck"),
        pack("Scratch10", "Ship", "ship", "voice_ship", "sailing_boat"),
    };
    return list;
}

std::string packageNameFor(std::string_view targetStore, bool onSimulator) {
    // The simulator is tested before the store, so "apple" on the simulator still gives the Google
    // name. The match is exact: "Google" with a capital falls through to the Amazon name.
    if (targetStore == "google" || onSimulator) return googlePackageName;
    if (targetStore == "apple") return applePackageName;
    return amazonPackageName;
}

ContentTables publish(std::string_view targetStore, bool onSimulator) {
    return ContentTables{.packs = packs(),
                         .colorImage = colorImage,
                         .iconImage = iconImage,
                         .buttonWidth = buttonWidth,
                         .buttonHeight = buttonHeight,
                         .googlePackageName = googlePackageName,
                         .amazonPackageName = amazonPackageName,
                         .applePackageName = applePackageName,
                         .packageName = packageNameFor(targetStore, onSimulator)};
}

}  // namespace ScratchConfig

}  // namespace game
