// The manager layer of the maker's template (lib/scripts): skeletons that the template never
// filled in, kept so that games built on it find the classes they name. Nothing in this game
// makes one. Each init is what the template's does: nothing, except that the analytics
// manager keeps the configuration it is given. They own nothing and cannot fail.
//
// The template's "AdsManager" here is not the ad manager of the ad layer (src/ads).
#pragma once

#include <nlohmann/json.hpp>

namespace ui::scripts {

class AdsManager {
  public:
    AdsManager() { init(); }
    void init() {}
};

class AnalyticsManager {
  public:
    explicit AnalyticsManager(nlohmann::json configuration = nullptr) { init(std::move(configuration)); }
    void init(nlohmann::json configuration) { config = std::move(configuration); }

    nlohmann::json config;
};

class CrossPromoManager {
  public:
    CrossPromoManager() { init(); }
    void init() {}
};

class LogManager {
  public:
    LogManager() { init(); }
    void init() {}
};

class ParticleManager {
  public:
    ParticleManager() { init(); }
    void init() {}
};

// Made by the name "PersistanceManager" in the template, from its persistance folder.
class PersistanceManager {
  public:
    PersistanceManager() { init(); }
    void init() {}
};

class SoundManager {
  public:
    SoundManager() { init(); }
    void init() {}
};

}  // namespace ui::scripts
