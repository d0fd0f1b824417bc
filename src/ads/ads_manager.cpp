/*
 * Builds the configured ad providers and passes each show request to them. init creates them from
 * the platform's section and sorts them by priority; a show then tests the frequency cap where one
 * applies, asks one tagged provider or each started one in turn, and restarts the wait only if
 * something was shown. On a simulator, interstitials, banners, panel views and rewarded videos are
 * replaced by a toast and count as shown, while native ads still go to the providers.
 */
#include "ads/ads_manager.hpp"

#include <algorithm>
#include <iterator>

#include "ads/ads_admob.hpp"
#include "ads/ads_appodeal.hpp"
#include "ads/ads_house.hpp"
#include "ads/ads_kidoz.hpp"
#include "foundation/persistence/state.hpp"

namespace ads {

namespace {

// Tags off the priority list stand after every tag on it, in the order they were built.
size_t rank(const std::string& tag) {
    // An unknown tag makes find return the end, so its rank is the length of the list, one more
    // than that of the last listed tag.
    const auto* end = std::end(AdsManager::kPriority);
    return static_cast<size_t>(std::find(std::begin(AdsManager::kPriority), end, tag) -
                               std::begin(AdsManager::kPriority));
}

}  // namespace

// Takes the lower-case names of the configuration, not the tags that findProvider compares, such
// as "HOUSE". Other names give null.
std::unique_ptr<AdsBase> buildProvider(const std::string& name, const nlohmann::json& params,
                                       const ProviderCallbacks& callbacks, ProviderEnv& env) {
    if (name == "house") return std::make_unique<AdsHouse>(params, callbacks, env);
    if (name == "admob") return std::make_unique<AdsAdmob>(params, callbacks, env);
    if (name == "kidoz") return std::make_unique<AdsKidoz>(params, callbacks, env);
    if (name == "appodeal") return std::make_unique<AdsAppodeal>(params, callbacks, env);
    return nullptr;
}

// m_env points at this object's own m_consent and goes to the providers by reference, which
// AdsHouse keeps. The manager must therefore stay in place while they live. An empty factory
// selects buildProvider.
AdsManager::AdsManager(foundation::AppContext& ctx, engine::HttpClient& http, ProviderFactory factory)
    : m_ctx(ctx),
      m_env{.ctx = ctx, .http = http, .consent = &m_consent},
      m_factory(factory ? std::move(factory) : buildProvider),
      m_frequency(ctx.engine.clock(), ctx.logger, ctx.state.get()),
      m_toasts(ctx.engine, ctx.screen, ctx.fonts.get()) {}

AdsManager::~AdsManager() = default;

void AdsManager::init(const nlohmann::json& config, const ProviderCallbacks& callbacks) {
    auto& log = m_ctx.logger;
    if (m_built) {
        log.warning(kChannel, "the ad manager is built once; a second init is ignored");
        return;
    }
    // Set before the configuration is looked at, so an init that finds no providers also uses up
    // the one allowed call.
    m_built = true;
    m_callbacks = callbacks;
    const std::string platform = m_ctx.device.platformText();
    // The iterators fall back to config.end() when there is nothing to search. They may be
    // dereferenced only behind hasSection, which is why the test below puts it first.
    const auto sectionAt = config.is_object() ? config.find(platform) : config.end();
    const bool hasSection = config.is_object() && sectionAt != config.end() && sectionAt->is_object();
    const auto providersAt = hasSection ? sectionAt->find("providers") : config.end();
    if (!hasSection || providersAt == sectionAt->end() || !providersAt->is_object()) {
        log.debug(kChannel, "No ad providers configured for the platform " + platform);
        return;
    }
    const nlohmann::json& section = *sectionAt;
    for (const auto& [name, entry] : providersAt->items()) {
        log.debug(kChannel, "Initializing " + name);
        // Tested ahead of the factory, so a factory passed in is not asked for other names either.
        if (name != "house" && name != "admob" && name != "kidoz" && name != "appodeal") continue;
        if (!entry.is_object()) {
            log.warning(kChannel, "the ad provider entry " + name + " is not an object; it is not built");
            continue;
        }
        // A copy, because for_kids is decided by the section alone. A section with true overrides
        // an entry with false, and a section without the key removes the entry's own.
        nlohmann::json params = entry;
        if (section.contains("for_kids"))
            params["for_kids"] = section["for_kids"];
        else
            params.erase("for_kids");
        // A null from the factory is skipped. A provider that came out invalid is still kept, but
        // start() passes it by.
        if (auto provider = m_factory(name, params, m_callbacks, m_env))
            m_providers.push_back(std::move(provider));
    }
    // ask() walks the list in this order, so sorting decides who gets the first chance at an
    // untagged request.
    std::stable_sort(m_providers.begin(), m_providers.end(),
                     [](const auto& a, const auto& b) { return rank(a->type()) < rank(b->type()); });
    m_frequency.init(config);
}

// Reaches providers that did not start while being built, such as AdsKidoz without consent. Those
// already started are left alone.
void AdsManager::start() {
    for (auto& p : m_providers)
        if (p->valid() && !p->started()) p->start();
}

// Counts providers that were built, whether or not they are valid or started.
bool AdsManager::IsNetworksEnabled() const {
    return std::any_of(m_providers.begin(), m_providers.end(),
                       [](const auto& p) { return p->type() != "HOUSE"; });
}

AdsBase* AdsManager::findProvider(const std::string& tag) const {
    for (const auto& p : m_providers)
        if (p->started() && p->type() == tag) return p.get();
    return nullptr;
}

// With a tag only that provider is asked, and its refusal is final. Without one, each refusal
// passes the request on and the first success ends the walk.
bool AdsManager::ask(const std::string& tag, const std::function<bool(AdsBase&)>& show) {
    if (!tag.empty()) {
        AdsBase* p = findProvider(tag);
        return p && show(*p);
    }
    for (auto& p : m_providers)
        if (p->started() && show(*p)) return true;
    return false;
}

// A reached frequency means the wait is over and the ad may show; false means it is too early.
bool AdsManager::capAllows(const char* type) {
    if (m_frequency.isFrequencyReached(type)) return true;
    m_ctx.logger.debug(kChannel, std::string("Frequency not reached for ") + type);
    return false;
}

void AdsManager::toast(const std::string& text) {
    m_toasts.createMessage(text).showDialogue();
}

void AdsManager::simulatorToast(const std::string& type) {
    m_ctx.logger.log(kChannel, "SIMULATOR TOAST");
    toast("Ad " + type + " Called For (Simulator Warning)");
}

void AdsManager::showNativeAd(nlohmann::json& target, const std::string& tag) {
    if (!capAllows("nativeAd")) return;
    // The wait restarts only on success, so a request nobody could serve costs nothing. The list
    // form shares this counter, so either one delays the other.
    if (ask(tag, [&](AdsBase& p) { return p.showNativeAd(target); })) m_frequency.reset("nativeAd");
}

void AdsManager::showAllNativeAds(std::vector<nlohmann::json>& list, const std::string& tag) {
    if (!capAllows("nativeAd")) return;
    if (ask(tag, [&](AdsBase& p) { return p.showAllNativeAds(list); })) m_frequency.reset("nativeAd");
}

// The empty object doubles as the failure sign: the call below reports nothing, so a target still
// empty means that the cap or the providers refused.
std::optional<nlohmann::json> AdsManager::showNativeAd(const std::string& provider) {
    nlohmann::json target = nlohmann::json::object();
    showNativeAd(target, provider);
    if (target.empty()) return std::nullopt;
    return target;
}

bool AdsManager::showInterstitial(const std::string& tag) {
    if (!capAllows("interstitial")) return false;
    // The cap has been tested by now, so a simulator run meets the same waits as a device, though
    // no provider is asked.
    if (m_ctx.device.onSimulator) {
        simulatorToast("interstitial");
        m_frequency.reset("interstitial");
        return true;
    }
    const bool shown = ask(tag, [](AdsBase& p) { return p.showInterstitial(); });
    if (shown) m_frequency.reset("interstitial");
    return shown;
}

bool AdsManager::showBanner(const nlohmann::json& params, const std::string& tag) {
    if (!capAllows("banner")) return false;
    if (m_ctx.device.onSimulator) {
        simulatorToast("banner");
        m_frequency.reset("banner");
        return true;
    }
    const bool shown = ask(tag, [&](AdsBase& p) { return p.showBanner(params); });
    if (shown) m_frequency.reset("banner");
    return shown;
}

// Goes to every started provider, since which of them showed the banner is not recorded.
void AdsManager::hideBanner(const nlohmann::json& params) {
    for (auto& p : m_providers)
        if (p->started()) (void)p->hideBanner(params);  // nobody waits for a hide's answer
}

bool AdsManager::showPanelView(bool open, const std::string& tag) {
    if (!capAllows("panelView")) return false;
    if (m_ctx.device.onSimulator) {
        simulatorToast("panelView");
        m_frequency.reset("panelView");
        return true;
    }
    const bool shown = ask(tag, [&](AdsBase& p) { return p.showPanelView(open); });
    if (shown) m_frequency.reset("panelView");
    return shown;
}

void AdsManager::hidePanelView(const nlohmann::json& params) {
    for (auto& p : m_providers)
        if (p->started()) (void)p->hidePanelView(params);  // nobody waits for a hide's answer
}

// A simulator answers true before the cap and the providers are considered, matching
// showRewardedVideo, which grants the reward there.
bool AdsManager::canShowRewardedVideo() {
    if (m_ctx.device.onSimulator) return true;
    if (!m_frequency.isFrequencyReached("rewardedVideo")) return false;
    return std::any_of(m_providers.begin(), m_providers.end(),
                       [](const auto& p) { return p->started() && p->canShowRewardedVideo(); });
}

// No cap test: the child asked for the video. A video shown restarts the interstitial's wait,
// so a full-screen ad does not follow right after it.
bool AdsManager::showRewardedVideo(std::function<void()> onReward, const std::string& tag) {
    if (m_ctx.device.onSimulator) {
        simulatorToast("rewardedVideo");
        // No provider is involved here, so the reward is given at once.
        if (onReward) onReward();
        return true;
    }
    // onReward is copied for each provider asked, so one that declines does not take it away from
    // the next.
    if (ask(tag, [&](AdsBase& p) { return p.showRewardedVideo(onReward); })) {
        m_frequency.reset("interstitial");
        return true;
    }
    toast(kVideoNotReady);
    return false;
}

// Includes providers that have not started, unlike the show and hide calls.
void AdsManager::setUserDetails() {
    for (auto& p : m_providers) (void)p->setUserDetails(nullptr);  // providers log their own refusal
}

}  // namespace ads
