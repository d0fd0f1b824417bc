/*
 * Expands a short list of rows into the full JSON tables for the reward particles. The constructor
 * gives each row the shared rising and burst parameters, and keys() lists the same rows. A caller
 * first passes a pack's winParticle through resolve and then looks up the result with entry. Since
 * both sides come from one list, a randomly drawn key has an entry.
 */
#include "game/content/particle_config.hpp"

namespace game {

namespace {

// images become the rising particle's "name" list, and burstImage the single name in its
// subParticle. The plain pointers are fine for string literals, which live as long as the program.
struct EntryDef {
    const char* key;
    std::vector<std::string> images;
    const char* sound;
    const char* burstImage;
};

// Keys must be unique: a repeated one would overwrite the earlier entry in the constructor yet
// appear twice in keys(), doubling its chance in the random draw. The row order is the order
// keys() reports.
const std::vector<EntryDef>& entryDefs() {
    static const std::vector<EntryDef> defs = {
        {"excavator", {"reward1.png"}, "pop1.mp3", "reward1.png"},
        {"fire_truck", {"reward2.png"}, "pop1.mp3", "reward2.png"},
        {"truck", {"reward3.png"}, "pop1.mp3", "reward3.png"},
        {"cement_truck", {"reward11.png"}, "pop1.mp3", "reward11.png"},
        {"tractor", {"reward12.png"}, "pop1.mp3", "reward12.png"},
        {"dumper", {"reward13.png"}, "pop1.mp3", "reward13.png"},
        {"towing_car", {"reward14.png"}, "pop1.mp3", "reward14.png"},
        {"truck2", {"reward15.png"}, "pop1.mp3", "reward15.png"},
        {"road_signs", {"reward6.png", "reward8.png", "reward16.png"}, "pop1.mp3", "star2p.png"},
        {"road_signs2", {"reward7.png", "reward9.png", "reward17.png"}, "pop2.mp3", "star2p.png"},
        {"road_signs3", {"reward5.png", "reward7.png", "reward10.png"}, "pop3.mp3", "star2p.png"},
        {"sailing_boat", {"reward19.png"}, "pop3.mp3", "reward19.png"},
        {"submarine", {"reward18.png"}, "pop3.mp3", "reward18.png"},
    };
    return defs;
}

nlohmann::json rgb255(int r, int g, int b) {
    // Dividing by 255.0 keeps the fraction; with integers 213 / 255 would be 0 instead of about
    // 0.835.
    return nlohmann::json::array({r / 255.0, g / 255.0, b / 255.0});
}

}  // namespace

nlohmann::json ParticleConfig::risingParams(double contentWidth) {
    // The braces become a JSON object only because every row is a pair starting with a string; one
    // row of another shape would turn the whole table into an array. A content width of 320 gives
    // an emissionRadius of 160.
    return {
        {"imageWidth", 64},     {"imageHeight", 64},
        {"lifeTime", 10000},    {"velocityStart", 550},
        {"velocityChange", -1}, {"directionVariation", 30},
        {"weight", 0.2},        {"rotationVariation", 50},
        {"rotationChange", 70}, {"killOutsideScreen", false},
        {"emissionShape", 1},   {"emissionRadius", contentWidth / 2},
    };
}

// Nothing here depends on the screen, so the table takes no width and has the same numbers at each
// call.
nlohmann::json ParticleConfig::burstParams() {
    return {
        {"imageWidth", 16},          {"imageHeight", 16},
        {"lifeTime", 3000},          {"velocityStart", 500},
        {"velocityVariation", 500},  {"velocityChange", -4},
        {"directionVariation", 360}, {"weight", 0.4},
        {"rotationVariation", 360},  {"rotationChange", 70},
        {"alphaStart", 1},           {"alphaVariation", 0.3},
        {"fadeOutDelay", 500},       {"fadeOutSpeed", -1},
        {"scaleStart", 0.5},         {"scaleInSpeed", 3},
        {"scaleMax", 1.5},           {"killOutsideScreen", true},
    };
}

const std::vector<std::string>& ParticleConfig::keys() {
    static const std::vector<std::string> list = [] {
        std::vector<std::string> out;
        for (const auto& d : entryDefs()) out.emplace_back(d.key);
        return out;
    }();
    return list;
}

ParticleConfig::ParticleConfig(double contentWidth) {
    const nlohmann::json rising = risingParams(contentWidth);
    const nlohmann::json burst = burstParams();
    m_particles = nlohmann::json::object();
    for (const auto& d : entryDefs()) {
        // "name" is a list even when the row has one image, while the name under "subParticle" is
        // a plain string; readers must treat the two differently.
        m_particles[d.key] = {
            {"name", d.images},
            {"params", rising},
            {"position", "bottom"},
            {"sound", d.sound},
            {"subParticle", {{"name", d.burstImage}, {"params", burst}}},
        };
    }
    // Balloon tints of the template; none of the thirteen reward images has one, so the bursts
    // keep their images' colours.
    m_colors = {
        {"balloon_yellow", rgb255(255, 213, 0)}, {"balloon_red", rgb255(255, 0, 0)},
        {"balloon_blue", rgb255(0, 0, 255)},     {"balloon_purple", rgb255(140, 91, 150)},
        {"balloon_pink", rgb255(255, 192, 203)}, {"balloon_turquoise", rgb255(117, 225, 211)},
        {"balloon_green", rgb255(0, 255, 0)},
    };
}

// The pointer leads into this object's own table and is valid only while the config lives.
// "random" is not a key here and gives null, so resolve it first.
const nlohmann::json* ParticleConfig::entry(const std::string& key) const {
    auto it = m_particles.find(key);
    return it == m_particles.end() ? nullptr : &*it;
}

std::string ParticleConfig::resolve(const std::string& winParticle, engine::Rng& rng) const {
    // Any other name is returned unchecked, so a misspelt key shows up only when entry gives null.
    if (winParticle != kRandom) return winParticle;
    const auto& k = keys();
    // The size is made signed before 1 is taken off; with thirteen keys the bounds are 0 and 12,
    // the first and last index.
    return k[static_cast<size_t>(rng.range(0, static_cast<int64_t>(k.size()) - 1))];
}

}  // namespace game
