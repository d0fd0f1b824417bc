// ads_frequency: the time caps of the ad types, one state per ad manager for the whole run.
// Each capped type has two user groups (new_user, returning_user) with two waits in seconds:
// time_first (from init until the first ad of the type) and time (after each ad shown). A
// user is returning when the state store's launch count numLaunch is above 1. Time is the
// engine clock's wall clock in whole seconds, so tests move it with the manual clock. Nothing
// is stored: every run starts its time_first waits again.
//
// The caps come from adConfiguration: ads_display_settings (every ad type it lacks gets 0 for
// all four waits; a type given with one group or one wait missing counts 0 for what is
// missing), or without it the older form, which caps only the interstitial (frequency_type
// "TIME" with frequency_count_before_first_ad and frequency_count_between_ads, else 60 and 120
// seconds). A type without settings (every type before init) is never a reason to refuse.
//
// Bad input: a wait that is not a number, a group or a type that is not an object, counts 0
// (the older form's counts take their defaults), with one warning each on the channel "ads".
// The clock, logger and state store must outlive it; the store may be null (a new user).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/clock.hpp"
#include "foundation/log/logger.hpp"
#include "foundation/persistence/state.hpp"

namespace ads {

class AdsFrequency {
  public:
    // The waits of one user group, in seconds.
    struct Limits {
        double timeFirst = 0;
        double time = 0;
        bool operator==(const Limits&) const = default;
    };
    struct TypeCaps {
        Limits newUser, returningUser;
        int64_t timeLastAd = 0;      // wall-clock seconds of the last reset (or of init)
        bool hasShownFirst = false;  // an ad of the type was shown since start-up
    };

    // The five ad types requests name.
    static constexpr const char* kAdTypes[] = {"interstitial", "rewardedVideo", "banner", "nativeAd",
                                               "panelView"};

    AdsFrequency(engine::Clock& clock, foundation::Logger& logger, const foundation::StateStore* state);

    // Reads the caps from the adConfiguration section and starts every capped type's wait now.
    void init(const nlohmann::json& adConfiguration);
    bool initialized() const { return m_initialized; }

    // True when an ad of the type may be shown now.
    bool isFrequencyReached(const std::string& type) const;
    // An ad of the type was shown now: its next wait is `time` from now. A type without
    // settings stays without them.
    void reset(const std::string& type);
    // The same for every type that has settings.
    void reset();
    void resetTime(const std::string& type) { reset(type); }
    // Counts the first ad of the type as shown without touching its time.
    void adShown(const std::string& type);

    // The settings and state of a type; nothing for a type without settings.
    std::optional<TypeCaps> caps(const std::string& type) const;
    bool returningUser() const;

  private:
    Limits readGroup(const std::string& type, const nlohmann::json& entry, const char* group);
    double readWait(const std::string& where, const nlohmann::json& group, const char* key);
    void readOlderForm(const nlohmann::json& adConfiguration);

    engine::Clock& m_clock;
    foundation::Logger& m_logger;
    const foundation::StateStore* m_state;
    bool m_initialized = false;
    std::map<std::string, TypeCaps> m_types;
};

}  // namespace ads
