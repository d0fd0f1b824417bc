// The base of every ad provider. Each operation answers that its ad kind is not supported (a
// debug line on the channel "AdsBase" and false); a provider overrides what its network serves.
// The ad manager owns its providers, reads `type`, `valid` and `started`, and calls the
// operations below on the engine's event thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/net/http_client.hpp"
#include "foundation/log/logger.hpp"
#include "foundation/startup/app_context.hpp"

namespace ads {

class Consent;

// What a provider may report back through, handed to every provider as it is built; start-up
// gives none (every function empty).
struct ProviderCallbacks {
    // A provider's own notice, named by the provider ("loaded", "closed", ...), with its details.
    std::function<void(const std::string& name, const nlohmann::json& details)> onEvent;
};

// What a provider builds on. Everything here outlives the ad manager and its providers.
struct ProviderEnv {
    foundation::AppContext& ctx;  // logger, state store, storage, device, engine (clock, timers)
    engine::HttpClient& http;
    // The consent level the network providers start by; null reads as no consent recorded.
    const Consent* consent = nullptr;
};

class AdsBase {
  public:
    AdsBase(std::string type, foundation::Logger& logger) : m_type(std::move(type)), m_logger(logger) {}
    virtual ~AdsBase() = default;
    AdsBase(const AdsBase&) = delete;
    AdsBase& operator=(const AdsBase&) = delete;

    // The provider's tag: "ADMOB", "KIDOZ", "HOUSE" or "APPODEAL".
    const std::string& type() const { return m_type; }
    // Its configuration passed its provider's test and it may be started.
    bool valid() const { return m_valid; }
    // It runs and may serve.
    bool started() const { return m_started; }

    virtual void init(const nlohmann::json& params, const ProviderCallbacks& callbacks) {
        (void)params;
        (void)callbacks;
    }
    virtual void start() {}
    virtual bool showInterstitial() { return unsupported("Show interstitial not supported / implemented"); }
    virtual bool showBanner(const nlohmann::json& params) {
        (void)params;
        return unsupported("Show banner not supported / implemented");
    }
    virtual bool hideBanner(const nlohmann::json& params) {
        (void)params;
        return unsupported("Hide banner not supported / implemented");
    }
    // Appends one record per advertised app to list.
    virtual bool showAllNativeAds(std::vector<nlohmann::json>& list) {
        (void)list;
        return unsupported("Native ads not supported / implemented");
    }
    // Fills target (an empty object) with one record.
    virtual bool showNativeAd(nlohmann::json& target) {
        (void)target;
        return unsupported("Native ads not supported / implemented");
    }
    virtual bool canShowRewardedVideo() {
        return unsupported("Show rewarded video not supported / implemented");
    }
    virtual bool showRewardedVideo(std::function<void()> onReward) {
        (void)onReward;
        return unsupported("Show rewarded video not supported / implemented");
    }
    virtual bool showPanelView(bool open) {
        (void)open;
        return unsupported("Show panel view not supported / implemented");
    }
    virtual bool hidePanelView(const nlohmann::json& params) {
        (void)params;
        return unsupported("Hide panel view not supported / implemented");
    }
    virtual bool setUserDetails(const nlohmann::json& details) {
        (void)details;
        return unsupported("Set user details not supported / implemented");
    }

  protected:
    foundation::Logger& logger() { return m_logger; }
    bool m_valid = false;
    bool m_started = false;

  private:
    bool unsupported(const char* text);

    std::string m_type;
    foundation::Logger& m_logger;
};

}  // namespace ads
