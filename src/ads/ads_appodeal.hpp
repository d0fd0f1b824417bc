// The Appodeal provider (tag "APPODEAL"). Built by the ad manager from the settings' appodeal
// entry (appKey; testMode and childDirectedTreatment default to the simulator and to for_kids),
// it starts its SDK at once with the whole entry (for_kids removed), without asking for
// consent, and passes the SDK's events to the callbacks of the same name. It never counts as
// valid or started, so the manager asks it nothing; only setUserDetails reaches it.
// A rewarded video's reward comes with its "playbackEnded" event, which calls the callback of
// the last showRewardedVideo once.
//
// How it fails (channel "Appodeal"): without an appKey text it writes "Cannot initialize
// AdsAppodeal. Invalid key provided" and starts no SDK; a show of an ad that is not loaded
// (always on the simulator) is false with a debug line. Here the SDK is NoAdNetwork unless a
// test gives one.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ads/network_provider.hpp"

namespace ads {

class AdsAppodeal final : public NetworkProvider {
  public:
    AdsAppodeal(const nlohmann::json& params, const ProviderCallbacks& callbacks, ProviderEnv& env);
    AdsAppodeal(const nlohmann::json& params, const ProviderCallbacks& callbacks, ProviderEnv& env,
                std::unique_ptr<AdNetworkSdk> sdk);

    bool showInterstitial() override;
    bool showBanner(const nlohmann::json& params) override;
    bool hideBanner(const nlohmann::json& params) override;
    bool showNativeAd(nlohmann::json& target) override;
    bool showRewardedVideo(std::function<void()> onReward) override;
    // Hands the details to the SDK; false when no SDK was started.
    bool setUserDetails(const nlohmann::json& details) override;

    // False on the simulator, else the SDK's answer (with the banner parameters when given).
    bool isLoaded(const std::string& type, const nlohmann::json& params = nullptr);
    bool sdkStarted() const { return m_sdkStarted; }

  private:
    void onSdkEvent(const nlohmann::json& event) override;

    bool m_sdkStarted = false;
    std::function<void()> m_onReward;
};

}  // namespace ads
