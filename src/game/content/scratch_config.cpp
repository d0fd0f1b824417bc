#include "game/content/scratch_config.hpp"

namespace game {

void to_json(nlohmann::json& j, const ScratchPack& pack) {
    j = nlohmann::json{{"name", pack.name},
                       {"sound", pack.sound},
                       {"voice", pack.voice},
                       {"folder", pack.folder},
                       {"winParticle", pack.winParticle}};
    if (pack.text) j["text"] = *pack.text;
    if (pack.winAnimation) j["winAnimation"] = *pack.winAnimation;
}

void from_json(const nlohmann::json& j, ScratchPack& pack) {
    j.at("name").get_to(pack.name);
    j.at("sound").get_to(pack.sound);
    j.at("voice").get_to(pack.voice);
    j.at("folder").get_to(pack.folder);
    j.at("winParticle").get_to(pack.winParticle);
    pack.text = j.contains("text") ? std::optional<std::string>(j["text"].get<std::string>()) : std::nullopt;
    pack.winAnimation = j.contains("winAnimation")
                            ? std::optional<std::string>(j["winAnimation"].get<std::string>())
                            : std::nullopt;
}

namespace ScratchConfig {

namespace {

ScratchPack pack(const char* folder, const char* text, const char* sound, const char* voice,
                 const char* winParticle) {
    return ScratchPack{.name = folder,
                       .text = text,
                       .sound = sound,
                       .voice = voice,
                       .folder = folder,
                       .winParticle = winParticle,
                       .winAnimation = std::nullopt};
}

}  // namespace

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

nlohmann::json packsJson() {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& p : packs()) out.push_back(p);
    return out;
}

std::string packageNameFor(std::string_view targetStore, bool onSimulator) {
    if (targetStore == "google" || onSimulator) return googlePackageName;
    if (targetStore == "apple") return applePackageName;
    return amazonPackageName;
}

void publish(foundation::AppContext& ctx) {
    ctx.packs = packsJson();
    ctx.colorImage = colorImage;
    ctx.iconImage = iconImage;
    ctx.buttonWidth = buttonWidth;
    ctx.buttonHeight = buttonHeight;
    ctx.googlePackageName = googlePackageName;
    ctx.amazonPackageName = amazonPackageName;
    ctx.applePackageName = applePackageName;
    ctx.packageName = packageNameFor(ctx.device.store, ctx.onSimulator);
}

}  // namespace ScratchConfig

}  // namespace game
