// particles, the template's reward configuration reader: the particle configuration (a table
// handed to init) keyed by name holds emitter entries (path, emitter, particle: an emitter
// description in JSON and its texture, in a folder under lib/particles/) and event entries
// (reward name -> reward record). getReward turns a record into a Reward with its parameter
// sets from particle_effects filled in; the reward-emitter factory starts it.
//
// Sets are shared (particle_effects.hpp): a reward whose param_set names a set holds that very
// set, and a sub-particle's colour is written into its set, where every later holder sees it.
//
// Failures, on channel "particles": init without a configuration stops the app (engine::fatal,
// "Particles config file is missing. Bailing out."); an event or reward the configuration
// lacks is one warning and nullopt; an emitter entry that is missing or incomplete, or whose
// description is missing or unreadable, is one line and nothing. The reader refers to the
// engine, logger, sets, random source and particle kit it is given, which must outlive it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/rng.hpp"
#include "engine/engine_fwd.hpp"
#include "engine/input/events.hpp"
#include "engine/particles/particle_kit.hpp"
#include "foundation/log/logger.hpp"
#include "ui/template_kit/particle_effects.hpp"

namespace ui {

struct RewardSubParticle {
    std::optional<std::string> paramSet;
    ParamSet params;  // null when it has none
    std::optional<std::string> color;
};

struct RewardSpriteSheet {
    std::string layoutName;      // a layout in the resource tree, without ".json"
    std::string imageSheetName;  // its sheet image
    std::optional<std::vector<int>> frames;
};

using RewardCallback = std::function<void(const engine::TouchEvent&)>;

struct Reward {
    std::string name;  // of its emitter, and of its particle type in the sprite-sheet form
    std::optional<std::string> paramSet;
    ParamSet params;  // never null
    std::optional<RewardSubParticle> subparticle;
    // Called when one of its particles is touched; records hold none, the caller sets it.
    RewardCallback callback;
    std::optional<std::string> position;  // bottom, top, left, bottomleft, right, bottomright
    std::optional<RewardSpriteSheet> spriteSheet;
    double particlesPerSecond = 10;   // the sprite-sheet form's rate
    std::vector<std::string> images;  // file names under assets/game/rewards/
};

// The reward record as a table: what getReward reads.
Reward rewardFromRecord(const nlohmann::json& record);

class Particles {
  public:
    static constexpr const char* kChannel = "particles";
    static constexpr const char* kFolder = "lib/particles";
    static constexpr const char* kMissingConfig = "Particles config file is missing. Bailing out.";

    Particles(engine::Engine& engine, foundation::Logger& logger, const ParticleEffects& effects,
              engine::Rng& rng, engine::ParticleKit& kit);

    // Keeps the configuration, replacing an earlier one; anything but a table stops the app.
    void init(const nlohmann::json& config);
    // lib/particles/<path>/<emitter> and lib/particles/<path>/<particle>.
    std::optional<std::pair<std::string, std::string>> getEmitterAndParticle(const std::string& name) const;
    // The description read from the resource tree with its textureFileName set, made into a
    // running emitter of the kit on the stage; null (one line) when it is missing, cannot be
    // read or its texture does not load.
    engine::Group* newEmitter(const std::string& name) const;
    // name "random" picks one of the event's rewards.
    std::optional<Reward> getReward(const std::string& event, std::string name);

  private:
    engine::Engine& m_engine;
    foundation::Logger& m_logger;
    const ParticleEffects& m_effects;
    engine::Rng& m_rng;
    engine::ParticleKit& m_kit;
    nlohmann::json m_config = nlohmann::json::object();
};

}  // namespace ui
