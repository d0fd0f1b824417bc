/*
 * Adapts one ad network whose SDK starts inside the constructor, with no separate start step. A
 * rejected key leaves m_sdkStarted false, which setUserDetails() checks; the show methods for
 * interstitials, banners and rewarded videos depend on isLoaded() instead. Events come back
 * through onSdkEvent(), which logs some, pays a pending reward and then forwards the known phases.
 */
#include "ads/ads_appodeal.hpp"

namespace ads {

namespace {

constexpr const char* kChannel = "Appodeal";

}  // namespace

AdsAppodeal::AdsAppodeal(const nlohmann::json& params, const ProviderCallbacks& callbacks, ProviderEnv& env)
    : AdsAppodeal(params, callbacks, env, nullptr) {}

AdsAppodeal::AdsAppodeal(const nlohmann::json& params, const ProviderCallbacks& callbacks, ProviderEnv& env,
                         std::unique_ptr<AdNetworkSdk> sdk)
    : NetworkProvider("APPODEAL", callbacks, env, std::move(sdk)) {
    const auto key = params.is_object() ? params.find("appKey") : params.end();
    // The object test comes first, so key is read only when params could hold it.
    if (!params.is_object() || key == params.end() || !key->is_string()) {
        logger().error(kChannel, "Cannot initialize AdsAppodeal. Invalid key provided");
        return;
    }
    // The whole entry reaches the SDK, further keys as they stand.
    nlohmann::json options = params;
    // A key already in the settings wins. Off the simulator, {"appKey": "k", "for_kids": true}
    // becomes appKey "k", testMode false and childDirectedTreatment true.
    if (!options.contains("testMode")) options["testMode"] = env.ctx.device.onSimulator;
    if (!options.contains("childDirectedTreatment"))
        options["childDirectedTreatment"] = options.value("for_kids", nlohmann::json(false)) == true;
    // Removed only now, because the default above reads it.
    options.erase("for_kids");
    m_sdk->init(listener(), options);
    m_sdkStarted = true;
}

bool AdsAppodeal::isLoaded(const std::string& type, const nlohmann::json& params) {
    // Answered here without asking the SDK, so on the simulator the show methods stop before they
    // reach it.
    if (m_env.ctx.device.onSimulator) return false;
    return m_sdk->isLoaded(type, params);
}

bool AdsAppodeal::showInterstitial() {
    if (!isLoaded("interstitial")) {
        logger().debug(kChannel, "Interstitial ad not loaded");
        return false;
    }
    m_sdk->show("interstitial", nullptr);
    return true;
}

bool AdsAppodeal::showBanner(const nlohmann::json& params) {
    if (!isLoaded("banner", params)) {
        logger().debug(kChannel, "Banner ad not loaded");
        return false;
    }
    m_sdk->show("banner", params);
    return true;
}

bool AdsAppodeal::hideBanner(const nlohmann::json&) {
    m_sdk->hide("banner", nullptr);
    return false;
}

bool AdsAppodeal::showNativeAd(nlohmann::json&) {
    return false;
}

bool AdsAppodeal::showRewardedVideo(std::function<void()> onReward) {
    if (!isLoaded("rewardedVideo")) {
        logger().debug(kChannel, "Rewarded video ad not loaded");
        return false;
    }
    // Replaces the callback of an earlier video; set before show() so that playbackEnded can find
    // it.
    m_onReward = std::move(onReward);
    m_sdk->show("rewardedVideo", nullptr);
    return true;
}

bool AdsAppodeal::setUserDetails(const nlohmann::json& details) {
    if (!m_sdkStarted) return false;
    logger().debug(kChannel, "Set user details with params", details);
    m_sdk->setUserDetails(details);
    return true;
}

void AdsAppodeal::onSdkEvent(const nlohmann::json& event) {
    const std::string phase = field(event, "phase");
    if (phase == "init") {
        logger().log(kChannel, "Successfully initialized");
    } else if (phase == "failed") {
        logger().debug(kChannel, "failed: " + field(event, "response"));
    } else if (phase == "dataReceived") {
        logger().debug(kChannel, "data received", event.value("data", nlohmann::json()));
    } else if (phase == "playbackEnded" && field(event, "type") == "rewardedVideo" && m_onReward) {
        // The viewer watched to the end: the reward is earned, once.
        auto onReward = std::move(m_onReward);
        // Cleared before the call: a moved-from function has no guaranteed state, a second
        // playbackEnded must not pay again, and a new video shown from inside the callback keeps
        // its own.
        m_onReward = nullptr;
        onReward();
    }
    // Phases outside this list are not forwarded. For playbackEnded a pending reward has been paid
    // by now, so the notice follows it.
    static constexpr const char* kPassed[] = {"init",          "loaded",      "displayed", "clicked",
                                              "closed",        "hidden",      "failed",    "playbackBegan",
                                              "playbackEnded", "dataReceived"};
    for (const char* name : kPassed)
        if (phase == name) notify(name, event);
}

}  // namespace ads
