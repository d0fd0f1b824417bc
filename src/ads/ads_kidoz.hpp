// The Kidoz provider (tag "KIDOZ"): interstitials, banners, rewarded videos and the panel view
// from the network's SDK. Built by the ad manager from the settings' kidoz entry (publisherID
// and securityToken, texts; panelView and banner, load options handed on as they stand). It
// starts only with consent recorded; once the SDK reports "init" it loads every type, and a
// closed ad is loaded again. Types the SDK has reported loaded are remembered for the run, so
// canShowRewardedVideo stays true once a rewarded video came.
//
// How it fails: without both texts it writes "Cannot initialize AdsKidoz. Invalid publisherID /
// securityToken provided" and stays invalid (never started); a show of an ad that is not loaded
// is false with a debug line ("AdsKidoz" channel, or the text alone as the channel, as the
// network's own code wrote them). Here the SDK is NoAdNetwork unless a test gives one.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "ads/network_provider.hpp"

namespace ads {

class AdsKidoz final : public NetworkProvider {
  public:
    AdsKidoz(const nlohmann::json& params, const ProviderCallbacks& callbacks, ProviderEnv& env);
    AdsKidoz(const nlohmann::json& params, const ProviderCallbacks& callbacks, ProviderEnv& env,
             std::unique_ptr<AdNetworkSdk> sdk);

    void start() override;
    bool showInterstitial() override;
    bool showBanner(const nlohmann::json& params) override;
    bool hideBanner(const nlohmann::json& params) override;
    bool canShowRewardedVideo() override;
    bool showRewardedVideo(std::function<void()> onReward) override;
    bool showPanelView(bool open) override;
    bool hidePanelView(const nlohmann::json& params) override;

    bool isLoaded(const std::string& type) { return m_sdk->isLoaded(type, nullptr); }
    void load(const std::string& type);
    // Loads the type when it is not loaded.
    void reload(const std::string& type);
    const std::set<std::string>& loadedAdTypes() const { return m_loadedAdTypes; }

  private:
    void onSdkEvent(const nlohmann::json& event) override;

    nlohmann::json m_panelViewOptions, m_bannerOptions, m_initOptions;
    std::set<std::string> m_loadedAdTypes;
    std::function<void()> m_onReward;
};

}  // namespace ads
