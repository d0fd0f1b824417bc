// particle_factory, the template's reward-emitter factory: turns a Reward (particles.hpp) into
// a looping emitter of the particle kit at a screen edge, prepares one-burst sub-particle
// emitters and fires them, and deletes them again.
//
// A reward repeats its emission cycle until deleteReward or cleanup: in the sprite-sheet form
// one type named after the reward, showing random frames of its sheet, for 10000 ms; in the
// image form one type per existing image of assets/game/rewards/, each at 3 / (number of
// names) particles per second for 4000 ms, the n-th existing one 1000 ms after the one before.
// Missing images are skipped with a line and take no step of delay.
//
// Names are unique in the kit: a reward whose emitter still exists restarts it (moved when the
// reward names a position), and a type that exists, or is attached already, is used as it is.
//
// Touch: a reward particle touched is marked at once (it dies at the kit's next update) and
// the current callback (that of the reward started last, for every reward's particles) hears
// the touch, which stops there; a marked particle hears no more.
//
// Ownership: the factory refers to the kit, logger, random source, screen, image
// lookup and sheet handler it is given, which must outlive it; the kit owns what is made. Its
// touch handlers do nothing once the factory is gone. Lines with a single text (such as
// "initiateReward") are LOG lines whose text is the channel; console lines go to print.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/rng.hpp"
#include "engine/engine_fwd.hpp"
#include "engine/particles/particle_kit.hpp"
#include "foundation/config/screen_metrics.hpp"
#include "foundation/log/logger.hpp"
#include "ui/sprites/legacy_sheet_handler.hpp"
#include "ui/template_kit/image_resources.hpp"
#include "ui/template_kit/particles.hpp"

namespace ui {

// Where startEmitter moves a sub-particle emitter, and the colour it gives the type.
struct SubParticleStart {
    double x = 0, y = 0;
    std::optional<std::string> color;  // a colour string
    std::string subparticleName;       // the type to colour
};

class ParticleFactory {
  public:
    static constexpr const char* kRewardFolder = "assets/game/rewards/";

    using Print = std::function<void(const std::string&)>;
    ParticleFactory(engine::ParticleKit& kit, foundation::Logger& logger, engine::Rng& rng,
                    const foundation::ScreenMetrics& screen, const ImageResources& images,
                    LegacySheetHandler& sheets, Print print = {});

    // Builds and starts the reward's emitter, in group when given (only when it is made). False
    // when a sprite-sheet reward's sheet does not load (said once; nothing is made).
    bool initiateReward(const Reward& reward, engine::Group* group = nullptr);
    // A one-burst emitter (100 per second for 100 ms) of typeName made from params with one of
    // the reward's images; made anew each time, not started.
    void initiateSubParticle(const Reward& reward, const std::string& typeName,
                             const std::string& emitterName, nlohmann::json params);
    // Moves an existing emitter, colours the sub-particle when asked and starts it.
    void startEmitter(const std::string& name, const SubParticleStart& params);
    void deleteReward(const std::string& name);
    // The kit's full clean-up: every emitter, type and particle.
    void cleanup();

  private:
    void placeByPosition(const std::string& name, const std::optional<std::string>& position);
    void attachOnce(const std::string& emitter, const std::string& type, double rate, double durationMs,
                    double delayMs);
    void forgetAttachments(const std::string& emitter);
    void listenToTouches(const std::string& type);
    // A type from params with the kit's old 16 by 16 image where the table gives no size.
    void createType(const std::string& type, nlohmann::json params);
    bool attachSheet(const Reward& reward);
    void attachImages(const Reward& reward);

    engine::ParticleKit& m_kit;
    foundation::Logger& m_logger;
    engine::Rng& m_rng;
    const foundation::ScreenMetrics& m_screen;
    const ImageResources& m_images;
    LegacySheetHandler& m_sheets;
    Print m_print;
    RewardCallback m_callback;
    std::set<std::pair<std::string, std::string>> m_attached;  // emitter, type
    // By type: a type listened to again replaces its ticket. Last, so the listeners go first.
    std::map<std::string, engine::Subscription> m_touchListeners;
};

}  // namespace ui
