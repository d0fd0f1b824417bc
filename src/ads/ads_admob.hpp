// The AdMob provider (tag "ADMOB"): interstitials, banners and rewarded videos from the
// network's SDK. Built by the ad manager from the settings' admob entry (appId; interstitial,
// banner, rewardedVideo, each with an adUnitId; for_kids copied in by the manager). It starts
// only with consent recorded (at construction, or when the manager's start() follows the
// consent prompt); once the SDK reports "init" it loads the three types, and a closed ad is
// replaced by a new load. While an ad it showed covers the app, analytics' period-of-use
// reports are kept quiet.
//
// How it fails (channel "ads"): settings without an appId, or with a given type lacking a
// non-empty adUnitId, make it invalid: it never starts, and a start with consent writes
// "Cannot initialize AdsAdmob. Invalid configuration". A type the settings lack is not loaded
// ("CAN'T LOAD"); a show of an ad that is not loaded (every ad before "init") is false with a
// debug line. Here the SDK is NoAdNetwork unless a test gives one, so nothing ever loads.
#pragma once

#include <functional>
#include <memory>

#include "ads/network_provider.hpp"

namespace ads {

class AdsAdmob final : public NetworkProvider {
  public:
    AdsAdmob(const nlohmann::json& params, const ProviderCallbacks& callbacks, ProviderEnv& env);
    AdsAdmob(const nlohmann::json& params, const ProviderCallbacks& callbacks, ProviderEnv& env,
             std::unique_ptr<AdNetworkSdk> sdk);

    void start() override;
    bool showInterstitial() override;
    bool showBanner(const nlohmann::json& params) override;
    bool hideBanner(const nlohmann::json& params) override;
    bool showNativeAd(nlohmann::json& target) override;
    bool showRewardedVideo(std::function<void()> onReward) override;
    bool setUserDetails(const nlohmann::json& details) override;

    // False before the SDK reported "init", else the SDK's answer.
    bool isLoaded(const std::string& type);
    void load(const std::string& type);
    bool initialized() const { return m_initialized; }
    // appId given, and every given type with a non-empty adUnitId.
    static bool settingsPass(const nlohmann::json& params);

  private:
    void onSdkEvent(const nlohmann::json& event) override;
    bool developerDevice();

    nlohmann::json m_params;
    bool m_initialized = false;
    std::function<void()> m_onReward;
};

}  // namespace ads
