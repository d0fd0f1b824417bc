// What the three network providers (AdMob, Kidoz, Appodeal) share: their SDK, the callbacks
// they report through, whether consent is recorded, and the analytics switch that keeps the
// period-of-use reports quiet while a full-screen ad covers the app. The provider owns its SDK
// (NoAdNetwork unless one is given); the environment must outlive it. Nothing fails.
#pragma once

#include <memory>
#include <string>

#include "ads/ad_network_sdk.hpp"
#include "ads/ads_base.hpp"
#include "ads/ads_consent.hpp"

namespace ads {

class NetworkProvider : public AdsBase {
  protected:
    NetworkProvider(std::string type, const ProviderCallbacks& callbacks, ProviderEnv& env,
                    std::unique_ptr<AdNetworkSdk> sdk)
        : AdsBase(std::move(type), env.ctx.logger),
          m_env(env),
          m_callbacks(callbacks),
          m_sdk(sdk ? std::move(sdk) : std::make_unique<NoAdNetwork>()) {}

    // The callback of that name, when the table gives one.
    void notify(const std::string& name, const nlohmann::json& details) {
        if (m_callbacks.onEvent) m_callbacks.onEvent(name, details);
    }
    void ignoreAnalytics(bool ignore) {
        if (m_env.ctx.layers.analytics) m_env.ctx.layers.analytics->setIgnore(ignore);
    }
    // The ad types whose show keeps analytics quiet until the ad has gone.
    static bool coversTheApp(const std::string& adType) {
        return adType == "interstitial" || adType == "rewardedVideo";
    }
    bool haveConsent() const { return m_env.consent && m_env.consent->haveConsent(); }
    bool fullConsent() const { return m_env.consent && m_env.consent->full(); }
    // The listener handed to the SDK: it calls onSdkEvent for as long as the provider lives.
    AdNetworkSdk::Listener listener() {
        return [this](const nlohmann::json& event) { onSdkEvent(event); };
    }
    virtual void onSdkEvent(const nlohmann::json& event) = 0;

    // An event's text field, or "" when it has none.
    static std::string field(const nlohmann::json& event, const char* key) {
        const auto it = event.is_object() ? event.find(key) : event.end();
        return event.is_object() && it != event.end() && it->is_string() ? it->get<std::string>()
                                                                         : std::string();
    }

    ProviderEnv& m_env;
    ProviderCallbacks m_callbacks;
    std::unique_ptr<AdNetworkSdk> m_sdk;
};

}  // namespace ads
