/*
 * Fetches a catalogue of apps, ranks them and hands out ad records built from it. The constructor
 * notes the cached catalogue's change stamp, then either requests a fresh copy or falls back to
 * the cached file; success on either way ends in finishInitialization, which fills m_catalogue and
 * m_rankings. The show methods pick an app through getFocusedApp or getNextAdUnit, both of which
 * filter by canShow, and recordOf turns the app into JSON. The app shown last is kept in the state
 * store, where the next choice of the rotation reads it.
 */
#include "ads/ads_house.hpp"

#include <algorithm>
#include <cctype>

#include "ads/house_record.hpp"
#include "engine/net/url.hpp"
#include "engine/storage/storage.hpp"
#include "foundation/config/settings.hpp"
#include "foundation/persistence/state.hpp"

namespace ads {

namespace {

using nlohmann::json;

constexpr engine::BaseDir kBase = engine::BaseDir::ApplicationSupport;

// The ad phases a provider's callbacks hear of.
constexpr const char* kPhases[] = {"init",   "loaded",        "displayed", "closed",
                                   "failed", "playbackBegan", "reward"};

// The lambda takes unsigned char because std::tolower is undefined for negative values other than
// EOF, which a signed char holds for bytes above 127.
std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

// params is only logged. The callbacks are copied, but env is kept by reference and must outlive
// the provider.
AdsHouse::AdsHouse(const nlohmann::json& params, const ProviderCallbacks& callbacks, ProviderEnv& env)
    : AdsBase("HOUSE", env.ctx.logger),
      m_env(env),
      m_callbacks(callbacks),
      m_platform(env.ctx.device.platformText()),
      m_images(env.ctx.engine, env.ctx.storage, env.http, env.ctx.logger, m_lifetime.token(), env.ctx.print) {
    logger().debug(kChannel, "init", params);
    if (!m_env.ctx.state)
        logger().warning(kChannel, "no state store: the house ads' rotation is not remembered");
    // Must come before the request: onCatalogue overwrites house.json, and
    // resetAdsShownIfNecessary could then no longer compare the old stamp with the new one.
    fetchPreviousChanged();
    const auto url = catalogueUrl();
    m_started = true;
    m_valid = true;
    if (!url) {
        loadFromCache();
        return;
    }
    logger().log(kChannel, "house ad catalogue request", *url);
    engine::HttpRequest request;
    request.url = *url;
    request.maxBytes = kMaxHouseCatalogueBytes;
    // The answer is checked before it replaces the cached catalogue, so it comes in memory
    // rather than straight into house.json.
    m_env.http.request(std::move(request), m_lifetime.token(),
                       [this](const engine::HttpResponse& response) { onCatalogue(response); });
}

AdsHouse::~AdsHouse() = default;

// A missing or unreadable file, or a catalogue without a stamp, leaves m_previousChanged empty,
// which resetAdsShownIfNecessary takes as a reason to clear the rotation memory.
void AdsHouse::fetchPreviousChanged() {
    auto read = readHouseCatalogueFile(m_env.ctx.storage.pathFor(kCatalogueFile, kBase));
    if (read.catalogue) m_previousChanged = read.catalogue->changed;
    logger().debug(kChannel, "fetchPreviousChanged",
                   m_previousChanged ? nlohmann::json(*m_previousChanged) : nlohmann::json("none"));
}

std::optional<std::string> AdsHouse::catalogueUrl() {
    const auto& ctx = m_env.ctx;
    const nlohmann::json host = ctx.settings ? ctx.settings->get(kHostSetting) : nlohmann::json();
    // The type is tested first because get_ref throws on a mismatch; a missing settings object
    // arrives here as JSON null. Refusing the empty text also keeps url.back() below defined.
    if (!host.is_string() || host.get_ref<const std::string&>().empty()) {
        logger().warning(kChannel, std::string("settings.json names no ") + kHostSetting +
                                       ": the house-ad catalogue is not downloaded");
        return std::nullopt;
    }
    std::string url = host.get<std::string>();
    if (url.back() != '/') url += '/';
    // A package name in the state store wins over the context's own; without a store, or with a
    // value there that is not text, ctx.pkg is used.
    nlohmann::json package = stateValue("packageName");
    if (!package.is_string()) package = ctx.pkg;
    const std::string& language = ctx.device.profile.locale.language;
    // Every value escaped: a language or package from outside must not change what is asked.
    auto value = [](std::string_view v) { return engine::urlEscape(v); };
    // A language of "EN" is sent as l=en and an empty one as l=nil; c is 1 on the simulator and 0
    // elsewhere.
    url += "house.php?m=" + value(m_platform) + "&p=1&pn=" + value(foundation::textOf(package)) +
           "&l=" + value(language.empty() ? std::string("nil") : lowerCase(language)) +
           "&c=" + (ctx.device.onSimulator ? "1" : "0");
    return url;
}

void AdsHouse::onCatalogue(const engine::HttpResponse& response) {
    // A 304, for instance, also counts as a failure here and leads to the cache.
    if (response.isError || response.status < 200 || response.status > 299) {
        // A 404 or a 5xx carries an error page, not a catalogue: the cached one serves.
        logger().warning(
            kChannel, "House ad config downloaded failed",
            response.isError ? response.errorMessage : "status " + std::to_string(response.status));
        loadFromCache();
        return;
    }
    logger().log(kChannel, "House ad config downloaded successfully");
    auto read = parseHouseCatalogue(response.body);
    if (!read.catalogue) {
        logger().warning(kChannel, "the downloaded house ad configuration is not usable (" + read.error +
                                       "); the cached one stays");
        loadFromCache();
        return;
    }
    // A failed write keeps the old cache (the storage says why); this run still serves.
    (void)m_env.ctx.storage.writeFileAtomic(m_env.ctx.storage.pathFor(kCatalogueFile, kBase), response.body);
    finishInitialization(std::move(*read.catalogue), std::move(read.notes));
    logger().log(kChannel, "House ad configuration successfully loaded from remote host");
}

// Reached when no host is set, the download fails or its body does not parse. The same file gave
// m_previousChanged, so an unchanged stamp, say 5 against 5, is not newer and the rotation memory
// survives. When the file does not read, m_catalogue stays empty and isReady stays false.
void AdsHouse::loadFromCache() {
    auto read = readHouseCatalogueFile(m_env.ctx.storage.pathFor(kCatalogueFile, kBase));
    if (!read.catalogue) {
        logger().warning(kChannel, "House ad configuration could not be loaded",
                         read.error.empty() ? std::string("(no cached house.json)") : "(" + read.error + ")");
        return;
    }
    finishInitialization(std::move(*read.catalogue), std::move(read.notes));
    logger().log(kChannel, "House ad configuration successfully loaded from cache");
}

void AdsHouse::finishInitialization(HouseCatalogue catalogue, std::vector<std::string> notes) {
    logger().debug(kChannel, "FinishInitialization");
    for (const auto& note : notes) logger().warning(kChannel, note);
    // Stored before anything else is done with it, since the steps below and the methods they call
    // dereference m_catalogue.
    m_catalogue = std::move(catalogue);
    m_images.setupTargetDirs(*m_catalogue);
    m_images.loadAllAdUnitIcons(*m_catalogue, kHouseTileSize);
    logger().debug(kChannel, "loadAllGraphics");
    m_images.loadAllGraphics(*m_catalogue);
    setupRankingTable();
    resetAdsShownIfNecessary();
}

void AdsHouse::setupRankingTable() {
    // The ranking gets its view of installed apps once, here; canShow asks again at each request,
    // so an app installed later on is still left out.
    m_rankings = rankHouseApps(*m_catalogue, [this](const std::string& p) { return isInstalled(p); });
    const auto list = rankingsJson(m_rankings);
    logger().log("prefix", "rankings ", list.dump());
    logger().dump(kChannel, "rankings", list);
}

void AdsHouse::resetAdsShownIfNecessary() {
    logger().debug(kChannel, "resetAdsShownIfNecessary");
    const auto& changed = m_catalogue->changed;
    // With a previous stamp of 5, a new 6 clears the memory, while 5, 4 or no stamp keeps it. With
    // no previous stamp it is cleared whatever the new one is.
    if (m_previousChanged && !(changed && *changed > *m_previousChanged)) return;
    if (auto* state = m_env.ctx.state.get()) {
        // remember writes each key with one value of the last argument; clearing with both values
        // leaves neither variant behind.
        for (const char* key : {kShownKey, kShownThisRunKey}) {
            state->set(key, nullptr, true);
            state->set(key, nullptr, false);
        }
    }
}

bool AdsHouse::isInstalled(const std::string& package) const {
    // Only the Android stores (and the simulator posing as one) can tell another app is there.
    const auto& ctx = m_env.ctx;
    // Elsewhere the answer is false, so neither the ranking nor canShow treats an app as installed
    // there.
    return ctx.device.onAndroid && ctx.native.isAppInstalled(package);
}

// Without a store the answer is JSON null, which callers must accept: rotationStart is then given
// two nulls.
nlohmann::json AdsHouse::stateValue(const char* key) const {
    return m_env.ctx.state ? m_env.ctx.state->get(key) : nlohmann::json();
}

// Both keys get the same package, one for the rest of this run and one for the next run's first
// choice. Without a store this does nothing, and no choice is carried over.
void AdsHouse::remember(const std::string& package) {
    if (auto* state = m_env.ctx.state.get()) {
        state->set(kShownKey, package, true);
        state->set(kShownThisRunKey, package, false);
    }
}

bool AdsHouse::isReady() {
    logger().debug(kChannel, "isReady", m_catalogue.has_value());
    return m_catalogue.has_value();
}

bool AdsHouse::canShow(const std::string& package, const std::string& size) {
    logger().debug(kChannel, "canShow", package, size);
    // The folder is ensured before the image is looked up in it; a size whose folder cannot be had
    // is refused here.
    if (!m_catalogue || !m_images.ensureFolder(size)) return false;
    const HouseApp* app = m_catalogue->find(package);
    if (!app) return false;
    const auto creative = app->creatives.find(size);
    // The end() test must come first, as the image name is read through the iterator.
    return creative != app->creatives.end() && m_images.hasImage(size, creative->second.imageName) &&
           !isInstalled(package);
}

const HouseApp* AdsHouse::getNextAdUnit(const std::string& size) {
    logger().debug(kChannel, "getNextAdUnit", size);
    if (!m_catalogue) return nullptr;
    if (m_rankings.empty()) {
        logger().debug(kChannel, "getNextAdUnit size == 0");
        return nullptr;
    }
    // The walk begins where rotationStart places it from the two remembered packages and yields
    // the index of an app that canShow accepts. If none is accepted, the method returns before
    // remember and the memory stays as it was.
    const auto start = rotationStart(m_rankings, stateValue(kShownThisRunKey), stateValue(kShownKey));
    const auto at = walkRotation(m_rankings, start, [&](const std::string& p) { return canShow(p, size); });
    if (!at) return nullptr;
    const std::string& package = m_rankings[*at].package;
    remember(package);
    return m_catalogue->find(package);
}

std::string AdsHouse::buildStoreUrl(const HouseApp& app, const std::string& size) {
    logger().debug(kChannel, "buildStoreUrl", app.package, size);
    return m_catalogue ? houseStoreUrl(*m_catalogue, app, size, m_platform) : std::string();
}

// Unlike getNextAdUnit, this leaves the rotation memory alone; showNativeAd writes it once the
// choice is made.
const HouseApp* AdsHouse::getFocusedApp(const std::string& size) {
    logger().debug(kChannel, "getFocusedApp", size);
    if (!m_catalogue) return nullptr;
    for (const auto& rank : m_rankings) {
        const HouseApp* app = m_catalogue->find(rank.package);
        if (app && app->isFocused && canShow(rank.package, size)) return app;
    }
    return nullptr;
}

// m_catalogue must be set, as it is dereferenced unchecked; both callers test isReady first.
nlohmann::json AdsHouse::recordOf(const HouseApp& app) {
    (void)buildStoreUrl(app, kHouseTileSize);  // the trace of the link the record carries
    return houseRecord(*m_catalogue, app, m_platform);
}

bool AdsHouse::showNativeAd(nlohmann::json& target) {
    logger().log(kChannel, "showNativeAd");
    if (!isReady()) return false;
    if (!target.is_object()) {
        logger().debug(kChannel, "showNativeAd: the target is not an object");
        return false;
    }
    const HouseApp* app = getFocusedApp(kHouseTileSize);
    // Noted before the fallback below can replace a null app, so isFocused tells which way the app
    // was chosen.
    const bool focused = app != nullptr;
    if (!app) app = getNextAdUnit(kHouseTileSize);
    logger().debug(kChannel, "target app empty: ", app == nullptr);
    if (!app) return false;
    // Needed for a focused app, which getFocusedApp does not remember; for an app from the
    // rotation it repeats what getNextAdUnit has just stored.
    remember(app->package);
    json record = recordOf(*app);
    // Merged key by key: fields already in target stay unless the record has the same key. The
    // refusals above return with target untouched.
    for (auto& [key, value] : record.items()) target[key] = std::move(value);
    target["isFocused"] = focused;
    logger().debug(kChannel, "app data", target);
    return true;
}

// Focused apps get no precedence here. With a ranking of A, B, C and B chosen by the rotation, the
// records come as B, A, C if all can be shown, and only B is remembered.
bool AdsHouse::showAllNativeAds(std::vector<nlohmann::json>& list) {
    logger().log(kChannel, "showAllNativeAds");
    if (!isReady()) return false;
    const HouseApp* first = getNextAdUnit(kHouseTileSize);
    if (!first) return false;
    std::vector<nlohmann::json> records{recordOf(*first)};
    for (const auto& rank : m_rankings) {
        if (rank.package == first->package || !canShow(rank.package, kHouseTileSize)) continue;
        if (const HouseApp* app = m_catalogue->find(rank.package)) records.push_back(recordOf(*app));
    }
    logger().dump(kChannel, "showAllNativeAds", nlohmann::json(records));
    // Appended last, so entries already in list are kept and the dump above shows this call's
    // records alone.
    for (auto& record : records) list.push_back(std::move(record));
    return true;
}

void AdsHouse::adListener(const nlohmann::json& event) {
    // value() throws on anything but an object, hence the test first. A phase outside kPhases is
    // dropped, as is any event when no onEvent callback was given.
    const nlohmann::json phase =
        event.is_object() ? event.value("phase", nlohmann::json()) : nlohmann::json();
    if (!phase.is_string() || !m_callbacks.onEvent) return;
    for (const char* name : kPhases)
        if (phase == name) return m_callbacks.onEvent(name, event);
}

}  // namespace ads
