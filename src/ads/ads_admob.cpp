/*
 * Takes an AdMob SDK from settings to shown ads, with the SDK's events driving each step after
 * start(). m_started means the SDK was asked to initialize; m_initialized means it answered, and
 * until then isLoaded() is false and so every show is refused. Full-screen shows mute analytics
 * and onSdkEvent() unmutes it, so the two sides must stay paired.
 */
#include "ads/ads_admob.hpp"

#include "foundation/util/helpers.hpp"

namespace ads {

namespace {

constexpr const char* kChannel = "ads";
constexpr const char* kLoadOrder[] = {"interstitial", "rewardedVideo", "banner"};

bool nonEmptyText(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() && !it->get<std::string>().empty();
}

}  // namespace

AdsAdmob::AdsAdmob(const nlohmann::json& params, const ProviderCallbacks& callbacks, ProviderEnv& env)
    : AdsAdmob(params, callbacks, env, nullptr) {}

// Params that are not an object become an empty one, because m_params.value() in load() would
// throw on anything else; settingsPass() then fails for want of an appId.
AdsAdmob::AdsAdmob(const nlohmann::json& params, const ProviderCallbacks& callbacks, ProviderEnv& env,
                   std::unique_ptr<AdNetworkSdk> sdk)
    : NetworkProvider("ADMOB", callbacks, env, std::move(sdk)),
      m_params(params.is_object() ? params : nlohmann::json::object()) {
    // Set before the consent test, so a provider still waiting for consent already shows whether
    // its settings pass.
    m_valid = settingsPass(m_params);
    if (haveConsent())
        start();
    else
        logger().debug(kChannel, "Waiting for consent");
}

// An absent or null type is acceptable, a malformed one is not: an appId with "banner": null
// passes, while "banner": {"adUnitId": ""} fails the whole configuration.
bool AdsAdmob::settingsPass(const nlohmann::json& params) {
    if (!params.is_object() || !nonEmptyText(params, "appId")) return false;
    for (const char* type : kLoadOrder) {
        const auto it = params.find(type);
        if (it == params.end() || it->is_null()) continue;
        if (!it->is_object() || !nonEmptyText(*it, "adUnitId")) return false;
    }
    return true;
}

bool AdsAdmob::developerDevice() {
    return foundation::helpers::isDebugDevice(m_env.ctx.device.profile.deviceId, m_env.ctx.settings.get(),
                                              logger());
}

void AdsAdmob::start() {
    // Keeps a repeated call from initializing the SDK twice.
    if (m_started) return;
    if (!settingsPass(m_params)) {
        logger().error(kChannel, "Cannot initialize AdsAdmob. Invalid configuration");
        return;
    }
    m_sdk->init(listener(), {{"appId", m_params["appId"]}, {"testMode", developerDevice()}});
    m_valid = true;
    m_started = true;
}

bool AdsAdmob::isLoaded(const std::string& type) {
    return m_initialized && m_sdk->isLoaded(type, nullptr);
}

void AdsAdmob::load(const std::string& type) {
    if (type.empty() || isLoaded(type)) return;
    // Only a JSON true counts; 1 or "true" compares unequal and gives false.
    const nlohmann::json forKids = m_params.value("for_kids", nlohmann::json(false)) == true;
    nlohmann::json options = {{"childSafe", forKids}, {"designedForFamilies", forKids}};
    // A developer device needs no settings entry for the type, since the ad unit comes from the
    // SDK; the name test limits it to the three known types. haveConsent() is enough here, whereas
    // the other branch demands fullConsent().
    if (developerDevice()) {
        if (type != "banner" && type != "rewardedVideo" && type != "interstitial") return;
        options["adUnitId"] = m_sdk->testAdUnitId(type);
        options["hasUserConsent"] = haveConsent();
    } else {
        const auto it = m_params.find(type);
        if (it == m_params.end() || !it->is_object()) {
            logger().warning(kChannel, "CAN'T LOAD", type);
            return;
        }
        options["adUnitId"] = (*it)["adUnitId"];
        // Personalised ads only with full consent; the prompt's own level is not enough.
        options["hasUserConsent"] = fullConsent();
    }
    m_sdk->load(type, options);
}

bool AdsAdmob::showInterstitial() {
    if (!isLoaded("interstitial")) {
        logger().debug(kChannel, "ADMOB INTERSTITIAL NOT LOADED");
        return false;
    }
    // Muted before the show, so it already holds when the ad appears.
    ignoreAnalytics(true);
    m_sdk->show("interstitial", nullptr);
    return true;
}

bool AdsAdmob::showBanner(const nlohmann::json& params) {
    if (!isLoaded("banner")) {
        logger().debug(kChannel, "ADMOB BANNER NOT LOADED");
        return false;
    }
    m_sdk->show("banner", params);
    return true;
}

bool AdsAdmob::hideBanner(const nlohmann::json&) {
    m_sdk->hide("banner", nullptr);
    return false;
}

// Overrides the base only to answer false without its debug line.
bool AdsAdmob::showNativeAd(nlohmann::json&) {
    return false;
}

bool AdsAdmob::showRewardedVideo(std::function<void()> onReward) {
    if (!isLoaded("rewardedVideo")) {
        logger().debug(kChannel, "ADMOB REWARDED VIDEO NOT LOADED");
        return false;
    }
    ignoreAnalytics(true);
    // Stored before the show so the callback is in place for a "reward" event; each new show
    // replaces the previous one.
    m_onReward = std::move(onReward);
    m_sdk->show("rewardedVideo", nullptr);
    return true;
}

bool AdsAdmob::setUserDetails(const nlohmann::json&) {
    return false;
}

void AdsAdmob::onSdkEvent(const nlohmann::json& event) {
    const std::string phase = field(event, "phase");
    if (phase == "init") {
        logger().log(kChannel, "Successfully initialized");
        // Must precede the notification, so that a callback asking for an ad gets the SDK's answer
        // instead of a flat refusal.
        m_initialized = true;
        for (const char* type : kLoadOrder) load(type);
        notify("init", event);
    } else if (phase == "closed") {
        // Analytics is unmuted before the callback runs. The reload does nothing when the type is
        // empty.
        ignoreAnalytics(false);
        load(field(event, "type"));
        notify("closed", event);
    } else if (phase == "reward") {
        // A stored callback takes the reward in place of the general notification; the event goes
        // out only when none was given.
        if (m_onReward)
            m_onReward();
        else
            notify("reward", event);
    } else if (phase == "displayed") {
        notify("displayed", event);
    } else if (phase == "failed") {
        // A full-screen ad that failed covers the app no longer, and no "closed" follows.
        if (coversTheApp(field(event, "type"))) ignoreAnalytics(false);
    }
}

}  // namespace ads
