// The ad layer, one per run (the app's adsManager): built at start-up from the adConfiguration
// section of settings.json, it builds one provider for each network configured for the store
// platform (house, admob, kidoz, appodeal; other names are passed over), orders them by the
// priority ADMOB, KIDOZ, HOUSE (APPODEAL and any other tag after those) and serves the app's
// ad requests by asking its started providers in that order, the first that accepts winning.
// A named tag asks only the started provider bearing it, with no fallback. Every show but the
// rewarded video must first pass its type's time cap (ads_frequency); a success restarts it.
// On the desktop simulator interstitials, banners, panel views and rewarded videos are a toast
// saying so instead. The screens reach it through foundation::AdsService.
//
// Ownership: the manager owns its providers, the caps, the toasts it shows and the consent
// level the network providers start by (unset: the running app records none, so only the
// house provider serves). The context and the HTTP client must outlive it. How it fails: no
// section for the platform, or no providers in it, leaves it without providers (a debug line)
// and its caps uninitialised, so every request finds nothing; a provider entry that is not an
// object is skipped with a warning. All on the engine's event thread; nothing is locked.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "ads/ads_base.hpp"
#include "ads/ads_consent.hpp"
#include "ads/ads_frequency.hpp"
#include "foundation/startup/services.hpp"
#include "ui/toast/toast_messaging_service.hpp"

namespace ads {

// Builds the provider a settings entry names ("house", "admob", "kidoz", "appodeal"); null for
// any other name.
using ProviderFactory =
    std::function<std::unique_ptr<AdsBase>(const std::string& name, const nlohmann::json& params,
                                           const ProviderCallbacks& callbacks, ProviderEnv& env)>;
std::unique_ptr<AdsBase> buildProvider(const std::string& name, const nlohmann::json& params,
                                       const ProviderCallbacks& callbacks, ProviderEnv& env);

class AdsManager final : public foundation::AdsService {
  public:
    static constexpr const char* kChannel = "ads";
    static constexpr const char* kVideoNotReady = "Video not ready. Please wait a few seconds ...";
    // The priority of the tags, first served first.
    static constexpr const char* kPriority[] = {"ADMOB", "KIDOZ", "HOUSE"};

    // factory: how providers are built (tests give their own).
    AdsManager(foundation::AppContext& ctx, engine::HttpClient& http,
               ProviderFactory factory = buildProvider);
    ~AdsManager() override;
    AdsManager(const AdsManager&) = delete;
    AdsManager& operator=(const AdsManager&) = delete;

    // Builds the providers and the caps from the adConfiguration section; callbacks go to every
    // provider. Once: a second call is refused with a warning.
    void init(const nlohmann::json& config, const ProviderCallbacks& callbacks = {});
    // Starts every provider that is valid and not started, in priority order (after consent).
    void start();
    // A provider other than the house one is held, started or not.
    bool IsNetworksEnabled() const;
    // The started provider bearing the tag, or null.
    AdsBase* findProvider(const std::string& tag) const;

    // An empty tag asks the started providers in priority order.
    // Fills target (an empty object) with one record; the caller tests whether it was filled.
    void showNativeAd(nlohmann::json& target, const std::string& tag = "");
    // Appends the providers' records to list (the screens' port is this same operation).
    void showAllNativeAds(std::vector<nlohmann::json>& list, const std::string& tag = "") override;
    bool showInterstitial(const std::string& tag = "");
    bool showBanner(const nlohmann::json& params, const std::string& tag = "");
    void hideBanner(const nlohmann::json& params);
    bool canShowRewardedVideo();
    bool showRewardedVideo(std::function<void()> onReward, const std::string& tag = "");
    bool showPanelView(bool open, const std::string& tag = "");
    void hidePanelView(const nlohmann::json& params);
    // Every provider, started or not, with no details.
    void setUserDetails();

    // The screens' port: one record of the provider, or nothing.
    std::optional<nlohmann::json> showNativeAd(const std::string& provider) override;

    // In priority order.
    const std::vector<std::unique_ptr<AdsBase>>& providers() const { return m_providers; }
    AdsFrequency& frequency() { return m_frequency; }
    // What the providers start by; the consent store (GDPRManager) fills it.
    Consent& consent() { return m_consent; }
    ui::ToastMessagingService& toasts() { return m_toasts; }

  private:
    // Asks the tagged provider, or every started one in order, until one accepts.
    bool ask(const std::string& tag, const std::function<bool(AdsBase&)>& show);
    // The cap of type allows a show now (a debug line when it does not).
    bool capAllows(const char* type);
    // The simulator's stand-in for a full-screen or banner ad: a toast naming the type.
    void simulatorToast(const std::string& type);
    void toast(const std::string& text);

    foundation::AppContext& m_ctx;
    Consent m_consent;
    ProviderEnv m_env;
    ProviderFactory m_factory;
    ProviderCallbacks m_callbacks;
    AdsFrequency m_frequency;
    ui::ToastMessagingService m_toasts;
    bool m_built = false;
    // Last: the providers go first, while everything they were given is still there.
    std::vector<std::unique_ptr<AdsBase>> m_providers;
};

}  // namespace ads
