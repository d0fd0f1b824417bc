// What the menu's rate flow opens on each store, and when the menu offers the rating popup.
// Pure functions of the settings: no display, no state, nothing opened here.
//
// The store hosts are settings (settings.json "storeHosts": {"googlePlay", "amazon"}); only
// the schemes, paths and query keys of the links are the game's own. A host that is missing or
// not a plain host name gives one warning on channel "menu_scene" and no host, so the link of
// that store is empty: the menu then keeps the rating mark and the event but opens nothing.
// The package name comes from the app settings' packageName, one per store; a single text
// counts for every store.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "foundation/log/logger.hpp"

namespace game::menu {

inline constexpr const char* kChannel = "menu_scene";

struct StoreHosts {
    std::string googlePlay;
    std::string amazon;
};

// The "storeHosts" section of the settings table (which may be null or not an object).
StoreHosts readStoreHosts(const nlohmann::json& settingsTable, foundation::Logger& logger);

// The Apple store's own rating popup for this app.
struct RatingPopupRequest {
    std::string iOSAppId;
    std::vector<std::string> supportedAndroidStores;
    bool operator==(const RatingPopupRequest&) const = default;
};

struct RateTarget {
    enum class Kind { RatingPopup, Link };
    Kind kind = Kind::Link;
    // Link: what opens; empty when this store has none (no store, no host, no package name).
    std::string url;
    RatingPopupRequest ratingPopup;
    // The event's label: this store's package name; empty when there is none.
    std::string packageName;
};

// The link with every "market://" replaced by the web store's app-page prefix
// ("https://" + the Google Play host + "/store/apps/"), so it opens without the store app.
// Nothing when the link names that scheme and the settings gave no host.
std::optional<std::string> googlePlayWebLink(std::string link, const StoreHosts& hosts);

// The entry of packageName for the platform; a text packageName is every store's; "" when none.
std::string packageNameFor(const nlohmann::json& packageName, const nlohmann::json& platform);

// platform: "apple", "google", "amazon", anything else (false included) has no store.
// appSettings: the app settings table (packageName, itunes_id).
RateTarget rateTargetFor(const nlohmann::json& platform, const nlohmann::json& appSettings,
                         const StoreHosts& hosts);

// The rating popup comes when the player has not rated, the launch count is a multiple of 4
// (the first run counts 2, so the third, seventh ... run) and it has not come in this run.
bool ratePopupDue(bool rateApp, int numLaunch, bool shownThisRun);

}  // namespace game::menu
