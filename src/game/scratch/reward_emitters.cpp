// The reward particles every build prepares for its completion: the rising emitter "E1" with one
// particle type per image of the pack's reward entry, and the burst emitter "E2" released where
// a reward particle dies. Part of Manager (scratch_manager.hpp).
#include <string>

#include "game/game_services.hpp"
#include "game/scratch/scratch_manager.hpp"

namespace game {

namespace {

struct Placement {
    const char* position;
    double x, y;  // fractions of w and h, plus a fixed offset in units
    double xOffset, yOffset;
    double rotation;
};

// Where the rising emitter stands for each position an entry may name; rotation 0 emits upward.
constexpr Placement kPlacements[] = {
    {"bottom", 0.5, 1, 0, 0, 0},  {"top", 0.5, 0, 0, 0, 180},       {"left", 0, 0.5, 0, 0, 90},
    {"right", 1, 0.5, 0, 0, 270}, {"bottomleft", 0, 0.9, 1, 0, 40}, {"bottomright", 1, 0.9, -1, 0, 320},
};

}  // namespace

void Manager::buildRewardEmitters() {
    const double w = m_ctx.screen.w, h = m_ctx.screen.h;
    m_rewardKey = m_ctx.particleConfig.resolve(winParticle, m_ctx.rng);
    const nlohmann::json* entry = m_ctx.particleConfig.entry(m_rewardKey);
    m_ctx.logger.log("game_scene", "Win particle: ", m_rewardKey);
    if (!entry) {
        m_ctx.logger.warning("game_scene", "no reward particles named ", m_rewardKey,
                             ": the picture completes without them");
        m_popSound.clear();
        return;
    }
    m_ctx.logger.log("game_scene", "Particle settings: ", entry->dump());
    emitterName1 = kRewardEmitter;
    m_popSound = std::string(ParticleConfig::kFolder) + entry->value("sound", "");

    (void)m_kit->createEmitter(emitterName1, m_view,
                               {.x = w * 0.5, .y = h, .rotation = 0, .visible = false, .loop = false});
    const std::string position = entry->value("position", "bottom");
    for (const Placement& p : kPlacements)
        if (position == p.position) {
            (void)m_kit->setEmitterPosition(emitterName1, w * p.x + p.xOffset, h * p.y + p.yOffset);
            (void)m_kit->setEmitterRotation(emitterName1, p.rotation);
        }
    (void)m_kit->setEmitterDeathListener(
        emitterName1, [this](const engine::ParticleDeath& d) { MainParticleDestroyListener(d); });

    if (const auto sub = entry->find("subParticle"); sub != entry->end() && sub->is_object()) {
        const std::string image = sub->value("name", "");
        emitterName2 = kBurstEmitter;
        subParticleName = image + "sub";
        (void)m_kit->createEmitter(emitterName2, m_view,
                                   {.x = w * 0.5, .y = h, .rotation = 0, .visible = false, .loop = false});
        // The kit copies the table, so the entry itself is never changed.
        nlohmann::json burst = sub->value("params", nlohmann::json::object());
        burst["imagePath"] = std::string(ParticleConfig::kFolder) + image;
        (void)m_kit->createParticleType(subParticleName, burst);
        (void)m_kit->attachParticleType(emitterName2, subParticleName, 100, 100, 0);
    }

    const nlohmann::json images = entry->value("name", nlohmann::json::array());
    const double n = static_cast<double>(images.size());
    for (size_t k = 0; k < images.size(); ++k) {
        if (!images[k].is_string()) continue;
        const std::string image = images[k].get<std::string>();
        nlohmann::json rising = entry->value("params", nlohmann::json::object());
        rising["imagePath"] = std::string(ParticleConfig::kFolder) + image;
        (void)m_kit->createParticleType(image, rising);
        (void)m_kit->setParticleTypeTouchListener(
            image, [this](const engine::ParticleTouch& t) { MainParticleTouchListener(t); });
        (void)m_kit->attachParticleType(emitterName1, image, 3, 5000 / n, 500.0 * static_cast<double>(k));
    }
    // "E1" waits for the completion to start it.
}

void Manager::MainParticleTouchListener(const engine::ParticleTouch& touch) {
    // Played directly, not through the sound module: the pops play whatever its switch says.
    if (m_ctx.audio && !m_popSound.empty())
        (void)m_ctx.audio->play(cachedSound(m_popSound), {.channel = m_ctx.audio->findFreeChannel(2)});
    m_kit->killParticle(touch.particle);
}

void Manager::MainParticleDestroyListener(const engine::ParticleDeath& death) {
    if (emitterName2.empty()) return;
    (void)m_kit->setEmitterPosition(emitterName2, death.position.x, death.position.y);
    // Balloon images have burst tints of their own; the name is the image's less ".png".
    if (death.typeName.size() > 4) {
        const std::string key = death.typeName.substr(0, death.typeName.size() - 4);
        const auto& colors = m_ctx.particleConfig.ParticleColors();
        if (auto it = colors.find(key); it != colors.end())
            (void)m_kit->setParticleTypeProperty(subParticleName, "colorStart", *it);
    }
    (void)m_kit->startEmitter(emitterName2);
}

}  // namespace game
