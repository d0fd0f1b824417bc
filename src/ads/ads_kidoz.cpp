/*
 * Checks the network's settings entry, starts its SDK and translates between the app's ad requests
 * and the SDK's calls and events. Requests go out through m_sdk; its events come back to
 * onSdkEvent, which loads ads, adds to m_loadedAdTypes and passes phases on through notify.
 * Interstitials and rewarded videos turn ignoreAnalytics on before they show, and the event that
 * ends them turns it off, so the two sides must stay paired.
 */
#include "ads/ads_kidoz.hpp"

namespace ads {

namespace {

constexpr const char* kChannel = "AdsKidoz";

// params must be an object. A missing key and a value of another type both give false; an empty
// text passes.
bool isText(const nlohmann::json& params, const char* key) {
    const auto it = params.find(key);
    return it != params.end() && it->is_string();
}

}  // namespace

AdsKidoz::AdsKidoz(const nlohmann::json& params, const ProviderCallbacks& callbacks, ProviderEnv& env)
    : AdsKidoz(params, callbacks, env, nullptr) {}

AdsKidoz::AdsKidoz(const nlohmann::json& params, const ProviderCallbacks& callbacks, ProviderEnv& env,
                   std::unique_ptr<AdNetworkSdk> sdk)
    : NetworkProvider("KIDOZ", callbacks, env, std::move(sdk)) {
    if (!params.is_object() || !isText(params, "publisherID") || !isText(params, "securityToken")) {
        // The text stands as the channel, as the network's own code logged it.
        logger().error("Cannot initialize AdsKidoz. Invalid publisherID / securityToken provided");
        return;
    }
    // Set, like the options below, before start(), which returns at once unless m_valid is true
    // and hands m_initOptions to the SDK. Without consent the provider stays valid but unstarted,
    // so a later start() can still bring it up.
    m_valid = true;
    m_panelViewOptions = params.value("panelView", nlohmann::json());
    m_bannerOptions = params.value("banner", nlohmann::json());
    m_initOptions = {{"publisherID", params["publisherID"]}, {"securityToken", params["securityToken"]}};
    if (haveConsent()) start();
}

void AdsKidoz::start() {
    // Makes repeated calls harmless and keeps a provider with refused settings from reaching the
    // SDK.
    if (!m_valid || m_started) return;
    m_sdk->init(listener(), m_initOptions);
    m_started = true;
}

void AdsKidoz::load(const std::string& type) {
    m_sdk->load(type, type == "panelView" ? m_panelViewOptions
                      : type == "banner"  ? m_bannerOptions
                                          : nlohmann::json());
}

void AdsKidoz::reload(const std::string& type) {
    // isLoaded asks the SDK rather than m_loadedAdTypes, which keeps a type even after its ad has
    // been closed.
    if (type.empty() || isLoaded(type)) return;
    logger().debug(kChannel, "Reloading ad " + type);
    load(type);
}

bool AdsKidoz::showInterstitial() {
    if (!isLoaded("interstitial")) {
        logger().debug(kChannel, "Interstitial ad not loaded");
        return false;
    }
    // Turned on before the show, so that a closed or failed event arriving during the call still
    // has the last word.
    ignoreAnalytics(true);
    m_sdk->show("interstitial", nullptr);
    return true;
}

bool AdsKidoz::showBanner(const nlohmann::json&) {
    if (!isLoaded("banner")) {
        logger().debug(kChannel, "Banner ad not loaded");
        return false;
    }
    m_sdk->show("banner", nullptr);
    return true;
}

bool AdsKidoz::hideBanner(const nlohmann::json&) {
    m_sdk->hide("banner", nullptr);
    return true;
}

bool AdsKidoz::canShowRewardedVideo() {
    // This can be true while showRewardedVideo still declines: it goes by the simulator flag or
    // the remembered types, whereas the show asks the SDK.
    return m_env.ctx.device.onSimulator || m_loadedAdTypes.count("rewardedVideo") > 0;
}

bool AdsKidoz::showRewardedVideo(std::function<void()> onReward) {
    if (!isLoaded("rewardedVideo")) {
        logger().debug("Rewarded video ad not loaded");
        return false;
    }
    // Kept only for a video that shows: a declined caller may be gone by the next reward.
    m_onReward = std::move(onReward);
    ignoreAnalytics(true);
    m_sdk->show("rewardedVideo", nullptr);
    return true;
}

bool AdsKidoz::showPanelView(bool open) {
    if (!isLoaded("panelView")) {
        logger().debug("Panel view ad not loaded");
        return false;
    }
    m_sdk->show("panelView", nullptr);
    // The panel is shown first and opened by a second call; hidePanelView goes the other way
    // round, closing before it hides.
    if (open) m_sdk->show("panelView", {{"open", true}});
    return true;
}

bool AdsKidoz::hidePanelView(const nlohmann::json&) {
    m_sdk->hide("panelView", {{"close", true}});
    m_sdk->hide("panelView", nullptr);
    return true;
}

void AdsKidoz::onSdkEvent(const nlohmann::json& event) {
    const std::string phase = field(event, "phase");
    const std::string type = field(event, "type");
    if (phase == "init") {
        logger().log(kChannel, "Successfully initialized");
        for (const char* t : {"interstitial", "rewardedVideo", "banner", "panelView"}) load(t);
        notify("init", event);
    } else if (phase == "loaded") {
        m_loadedAdTypes.insert(type);
        notify("loaded", event);
    } else if (phase == "displayed") {
        if (type != "panelView") notify("displayed", event);
    } else if (phase == "closed") {
        ignoreAnalytics(false);
        // The replacement is requested before the callbacks hear of the close. The failed branch
        // requests none, so a network that keeps failing is not asked in a loop.
        reload(type);
        notify("closed", event);
    } else if (phase == "failed") {
        logger().debug(kChannel, type + " failed with error " + field(event, "response"));
        // As after a close: no "closed" follows a failed full-screen ad.
        if (coversTheApp(type)) ignoreAnalytics(false);
        notify("failed", event);
    } else if (phase == "playbackBegan") {
        notify("playbackBegan", event);
    } else if (phase == "reward") {
        // The reward goes to the stored callback or to notify, not to both. The callback stays
        // stored after it runs, until the next rewarded video that shows replaces it; an empty one
        // sends the reward to notify.
        if (m_onReward)
            m_onReward();
        else
            notify("reward", event);
    }
}

}  // namespace ads
