// The house-ad provider: advertises the maker's other apps from the downloaded catalogue, as
// the records the screens draw their tiles from. Built by the ad manager under the tag "HOUSE".
//
// Building it reads the version of the catalogue cached by an earlier run and starts the
// catalogue download (house.php on the host the settings name under "houseAdsHost"); it is
// started and valid at once but answers nothing until the download attempt has ended with a
// readable catalogue, fresh or cached. Then it syncs the image folders (house_images.hpp),
// ranks the apps and serves: the focused app first, else the same app throughout a run and the
// next one in the next run (the memory is the state keys nativeAdShown, kept across runs, and
// nativeAdShownThisSession, for this run).
//
// How it fails (channel "ads"): a failed download, any status outside 2xx (the body is an error
// page and house.json was not touched), or a downloaded catalogue that does not read, each
// fall back to the cached house.json, which is replaced only by a catalogue that reads. No
// readable catalogue at all: one warning and the provider never serves in this run. The
// provider's lifetime guards every download: destroyed mid-download, it hears of none.
// Context, state store, settings and HTTP client must outlive it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ads/ads_base.hpp"
#include "ads/house_catalogue.hpp"
#include "ads/house_images.hpp"
#include "ads/house_rotation.hpp"
#include "engine/core/lifetime.hpp"

namespace ads {

class AdsHouse final : public AdsBase {
  public:
    static constexpr const char* kChannel = "ads";
    static constexpr const char* kCatalogueFile = "house.json";
    static constexpr const char* kHostSetting = "houseAdsHost";
    static constexpr const char* kShownKey = "nativeAdShown";
    static constexpr const char* kShownThisRunKey = "nativeAdShownThisSession";

    AdsHouse(const nlohmann::json& params, const ProviderCallbacks& callbacks, ProviderEnv& env);
    ~AdsHouse() override;

    std::string getVersion() const { return "1.1"; }
    void start() override {}
    // A catalogue is loaded.
    bool isReady();
    // The app's image for the size is in its folder and the app is not installed.
    bool canShow(const std::string& package, const std::string& size);
    // The next app of the rotation, remembered as shown; null when none can be shown.
    const HouseApp* getNextAdUnit(const std::string& size);
    std::string buildStoreUrl(const HouseApp& app, const std::string& size);
    // The focused app when it can be shown, else null. Of several, the first in ranking order.
    const HouseApp* getFocusedApp(const std::string& size);

    // target must be an object; it gets one record, with isFocused.
    bool showNativeAd(nlohmann::json& target) override;
    // The rotation's app, then every other ranked app that can be shown, in ranking order.
    bool showAllNativeAds(std::vector<nlohmann::json>& list) override;

    // House ads come only as tiles.
    bool showInterstitial() override { return false; }
    bool showBanner(const nlohmann::json&) override { return false; }
    bool hideBanner(const nlohmann::json&) override { return false; }
    bool showRewardedVideo(std::function<void()>) override { return false; }
    bool showPanelView(bool) override { return false; }
    bool hidePanelView(const nlohmann::json&) override { return false; }
    bool load(const nlohmann::json&) { return false; }
    bool reload(const nlohmann::json&) { return false; }
    bool isLoaded(const nlohmann::json&) { return false; }
    // Hands an ad event's phase to the callbacks as a notice of that name; no network sends any.
    void adListener(const nlohmann::json& event);

    // The ranking made when the catalogue was loaded.
    const HouseRankings& rankings() const { return m_rankings; }
    const std::optional<HouseCatalogue>& catalogue() const { return m_catalogue; }

  private:
    void fetchPreviousChanged();
    std::optional<std::string> catalogueUrl();
    void onCatalogue(const engine::HttpResponse& response);
    void loadFromCache();
    void finishInitialization(HouseCatalogue catalogue, std::vector<std::string> notes);
    void setupRankingTable();
    void resetAdsShownIfNecessary();
    // Asks the native services, on the Android stores only (as a phone looks up the icon).
    bool isInstalled(const std::string& package) const;
    void remember(const std::string& package);
    nlohmann::json stateValue(const char* key) const;
    nlohmann::json recordOf(const HouseApp& app);

    ProviderEnv& m_env;
    ProviderCallbacks m_callbacks;
    std::string m_platform;
    std::optional<double> m_previousChanged;
    std::optional<HouseCatalogue> m_catalogue;
    HouseRankings m_rankings;
    engine::Lifetime m_lifetime;
    HouseImageSync m_images;
};

}  // namespace ads
