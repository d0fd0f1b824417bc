/*
 * Drives the particle kit for rewards and sub-particle bursts, and remembers beside it which types
 * are attached to which emitters and which types are listened to. A reward passes through sheet
 * loading, emitter creation, placement, and type creation and attachment before its emitter is
 * started. A burst takes two calls: initiateSubParticle prepares the emitter and startEmitter
 * fires it, doing nothing if the name is unknown. The attachment record has to follow the kit's
 * emitters, so the code that makes or removes an emitter here also drops its pairs.
 */
#include "ui/template_kit/particle_factory.hpp"

#include <cstdint>
#include <vector>

#include "foundation/util/extensions.hpp"

namespace ui {

namespace {

// A place is a fraction of the screen plus, for x, a fixed offset. On a 320 by 480 screen
// "bottomright" gives x = -1 + 1 * 320 = 319 and y = 0.9 * 480 = 432.
struct Placement {
    const char* position;
    double x, xOfW, yOfH, rotation;  // x = x + xOfW * w, y = yOfH * h
};

// Rotation is the direction of emission, clockwise from straight up.
constexpr Placement kPlacements[] = {
    {"bottom", 0, 0.5, 1, 0},      {"top", 0, 0.5, 0, 180},   {"left", 0, 0, 0.5, 90},
    {"bottomleft", 1, 0, 0.9, 40}, {"right", 0, 1, 0.5, 270}, {"bottomright", -1, 1, 0.9, 320},
};

}  // namespace

ParticleFactory::ParticleFactory(engine::ParticleKit& kit, foundation::Logger& logger, engine::Rng& rng,
                                 const foundation::ScreenMetrics& screen, const ImageResources& images,
                                 LegacySheetHandler& sheets, Print print)
    : m_kit(kit),
      m_logger(logger),
      m_rng(rng),
      m_screen(screen),
      m_images(images),
      m_sheets(sheets),
      m_print(std::move(print)) {}

// No position means "bottom". An unknown name matches no entry and moves nothing, so a new emitter
// then stays at the middle of the bottom edge, where initiateReward created it.
void ParticleFactory::placeByPosition(const std::string& name, const std::optional<std::string>& position) {
    const std::string where = position.value_or("bottom");
    for (const Placement& p : kPlacements)
        if (where == p.position) {
            m_kit.setEmitterPosition(name, p.x + p.xOfW * m_screen.w, p.yOfH * m_screen.h);
            m_kit.setEmitterRotation(name, p.rotation);
        }
}

void ParticleFactory::attachOnce(const std::string& emitter, const std::string& type, double rate,
                                 double durationMs, double delayMs) {
    // The pair is entered before the kit is asked, and a pair already there ends the call. A
    // restarted reward therefore keeps its first rate, duration and delay, and its type is not
    // attached twice.
    if (!m_attached.emplace(emitter, type).second) return;
    // A refused attachment is taken out again, so that a later call can try once more.
    if (!m_kit.attachParticleType(emitter, type, rate, durationMs, delayMs))
        m_attached.erase({emitter, type});
}

// Must run when an emitter is removed or made anew. Otherwise attachOnce would take the new
// emitter's types as attached already, and it would emit nothing. Pairs of other emitters with the
// same type stay.
void ParticleFactory::forgetAttachments(const std::string& emitter) {
    std::erase_if(m_attached, [&](const auto& a) { return a.first == emitter; });
}

void ParticleFactory::listenToTouches(const std::string& type) {
    m_touchListeners[type] = m_kit.listenToParticleType(
        type,
        [this](const engine::ParticleTouch& touch) {
            m_logger.log("Particle destroyed");
            // The particle is marked before the callback runs, because the callback may delete
            // rewards or start new ones.
            m_kit.killParticle(touch.particle);
            // A copy: the callback may start another reward, which replaces it.
            if (RewardCallback callback = m_callback) callback(touch.event);
        },
        true);
}

// An existing type wins and the new params are dropped. params is a copy, so the default sizes do
// not leak into a shared set.
void ParticleFactory::createType(const std::string& type, nlohmann::json params) {
    if (m_kit.hasParticleType(type)) return;
    if (!params.is_object()) params = nlohmann::json::object();
    if (!params.contains("imageWidth")) params["imageWidth"] = 16;
    if (!params.contains("imageHeight")) params["imageHeight"] = 16;
    m_kit.createParticleType(type, params);
}

bool ParticleFactory::initiateReward(const Reward& reward, engine::Group* group) {
    m_logger.log("initiateReward");
    std::optional<LegacyBuiltSheet> sheet;
    // The sheet comes first, so that a failed load leaves the callback and the kit as they were.
    if (reward.spriteSheet) {
        sheet = m_sheets.createSheet(reward.spriteSheet->layoutName, reward.spriteSheet->imageSheetName);
        if (!sheet) return false;
    }
    // A reward without a callback clears the earlier one too.
    m_callback = reward.callback;
    m_kit.startAutoUpdate();
    const bool fresh = !m_kit.hasEmitter(reward.name);
    if (fresh) {
        if (!m_kit.createEmitter(reward.name, group,
                                 {.x = m_screen.w / 2, .y = m_screen.h, .rotation = 0, .loop = true}))
            return false;
        // The kit may have lost this emitter by a way that did not pass through here, so old pairs
        // under its name are dropped.
        forgetAttachments(reward.name);
    }
    if (fresh || reward.position) placeByPosition(reward.name, reward.position);

    if (sheet) {
        std::vector<int> frames;
        if (reward.spriteSheet->frames) {
            frames = *reward.spriteSheet->frames;
        } else {
            // Frame numbers start at 1: a sheet of three frames gives 1, 2, 3.
            const size_t count = sheet->loaded.getSheet().frames.size();
            for (size_t i = 1; i <= count; ++i) frames.push_back(static_cast<int>(i));
            if (m_print) m_print("frames created : " + std::to_string(count));
        }
        // Params and frames are set only when the type is new. The table goes to the kit as it
        // stands, without the 16 by 16 default of createType.
        if (!m_kit.hasParticleType(reward.name)) {
            m_kit.createParticleType(reward.name, *reward.params);
            m_kit.setParticleTypeFrames(reward.name, sheet->imageSheet, std::move(frames));
        }
        listenToTouches(reward.name);
        attachOnce(reward.name, reward.name, reward.particlesPerSecond, 10000, 0);
    } else {
        attachImages(reward);
    }
    // An emitter that stood already keeps its place: only a new one goes into the group.
    if (group && fresh && m_print) m_print("Inserting emitter into group");
    m_kit.startEmitter(reward.name);
    return true;
}

void ParticleFactory::attachImages(const Reward& reward) {
    // The rate divides by the names given, not by the images found.
    const double rate = reward.images.empty() ? 0 : 3.0 / static_cast<double>(reward.images.size());
    // Grows only for images that exist. With three names of which the second is missing, the rate
    // is 3 / 3 = 1 per second, the first starts at 0 ms and the third at 1000 ms.
    double delay = 0;
    for (const std::string& image : reward.images) {
        const std::string path = kRewardFolder + image;
        if (!m_images.isImageExistingOnFileSystem(path, engine::BaseDir::Resource)) {
            m_logger.log("Image " + image + " does not exist");
            continue;
        }
        // Copied for each image, since imagePath differs and reward.params may be a set shared
        // with other rewards.
        nlohmann::json params = *reward.params;
        params["imagePath"] = path;
        createType(image, std::move(params));
        listenToTouches(image);
        attachOnce(reward.name, image, rate, 4000, delay);
        delay += 1000;
    }
}

void ParticleFactory::initiateSubParticle(const Reward& reward, const std::string& typeName,
                                          const std::string& emitterName, nlohmann::json params) {
    m_logger.log("initiateSubParticle");
    if (m_kit.hasEmitter(emitterName)) m_kit.removeEmitter(emitterName);
    forgetAttachments(emitterName);
    if (!params.is_object()) params = nlohmann::json::object();
    if (!reward.images.empty()) {
        // Both bounds can be drawn: four images give 0 to 3. The check for an empty list keeps the
        // upper bound from becoming -1.
        const auto pick = m_rng.range(0, static_cast<int64_t>(reward.images.size()) - 1);
        params["imagePath"] = kRewardFolder + reward.images[static_cast<size_t>(pick)];
    }
    if (!m_kit.createEmitter(emitterName, nullptr,
                             {.x = m_screen.w / 2, .y = m_screen.h, .rotation = 0, .loop = false}))
        return;
    createType(typeName, std::move(params));
    // 100 per second over 100 ms makes a burst of about ten particles.
    attachOnce(emitterName, typeName, 100, 100, 0);
}

void ParticleFactory::startEmitter(const std::string& name, const SubParticleStart& params) {
    m_logger.log("startEmitter");
    if (!m_kit.hasEmitter(name)) return;
    m_kit.setEmitterPosition(name, params.x, params.y);
    // The colour is set on the type, not on the emitter, so it holds for other emitters that use
    // the type as well.
    if (params.color) {
        const foundation::ColorList c = foundation::hexcolor(*params.color, m_logger);
        m_kit.setParticleTypeProperty(params.subparticleName, "colorStart", {c[0], c[1], c[2], c[3]});
    }
    // A burst may come before any reward has started the kit's updating.
    m_kit.startAutoUpdate();
    m_kit.startEmitter(name);
}

// The particle type stays in the kit, so a later reward of the same name gets a new emitter but
// the old type. An unknown name is harmless.
void ParticleFactory::deleteReward(const std::string& name) {
    if (m_kit.hasEmitter(name)) m_kit.removeEmitter(name);
    forgetAttachments(name);
}

void ParticleFactory::cleanup() {
    m_kit.cleanUp();
    // Has to go together with the kit's emitters, or attachOnce would skip types that the next
    // emitters need.
    m_attached.clear();
}

}  // namespace ui
