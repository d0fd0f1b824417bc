/*
 * Turns calls for events, timings, social actions, exceptions and screen views into form-encoded
 * POSTs. The public hit operations all go through hit() into send(), which drops, holds or posts
 * the hit and files it in m_queue under a payload id. The answer comes back to onAnswer(), which
 * reads that id out of the URL and settles the queue entry; a delivery then runs queueStep(),
 * which may resend one held hit through send() again. init() must succeed first, because the
 * encoded defaults it stores are both the start of each body and the sign that the client is
 * initialised. On Apple devices a user-agent probe may hold hits in the offline queue until
 * onNavigation() has read the agent.
 */
#include "telemetry/ga_client.hpp"

#include <cmath>
#include <cstdio>
#include <string_view>

#include "engine/engine.hpp"
#include "engine/net/url.hpp"
#include "engine/storage/storage.hpp"
#include "telemetry/ga_debug.hpp"

namespace telemetry {

namespace {

constexpr std::string_view kChannel = "ANALYTICS";
// send() writes this marker and prefix into the URL fragment and payloadOf() looks for the same
// two, so writer and reader must change together.
constexpr std::string_view kPayloadMarker = "payloadID";
constexpr std::string_view kPayloadPrefix = "pid";
constexpr std::string_view kUserAgentMarker = "userAgent=";

bool isNonEmptyText(const nlohmann::json& v) {
    return v.is_string() && !v.get_ref<const std::string&>().empty();
}

// An option as given, null when missing (options that are not a table have none).
nlohmann::json option(const nlohmann::json& options, const char* key) {
    if (!options.is_object()) return nullptr;
    auto it = options.find(key);
    return it == options.end() ? nlohmann::json() : *it;
}

// Only null and false count as off: a debug option of 0 or an empty text still switches debug on.
bool truthy(const nlohmann::json& v) {
    return !v.is_null() && v != false;
}

// A duration as a number of milliseconds: numbers and numeric texts count, anything else is 0.
int64_t wholeMilliseconds(const GaParams& v) {
    double d = 0;
    if (v.is_number()) {
        d = v.get<double>();
    } else if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        char* end = nullptr;
        const double parsed = std::strtod(s.c_str(), &end);
        // The whole text must be a number: "1500" gives 1500, while "1500ms" stops at the "m" and
        // stays 0.
        if (!s.empty() && end && *end == '\0') d = parsed;
    }
    // The bound keeps the cast below defined, since converting a double outside the range of
    // int64_t is undefined behaviour. NaN and infinity end here too.
    if (!std::isfinite(d) || std::fabs(d) > 9e15) return 0;
    return static_cast<int64_t>(std::trunc(d));
}

// "pid7" after the last payload marker of a completion's URL.
std::optional<uint64_t> payloadOf(const std::string& url) {
    // Searching from the end finds the fragment send() appended, even if the collect URL happens
    // to contain the marker itself.
    const size_t at = url.rfind(kPayloadMarker);
    if (at == std::string::npos) return std::nullopt;
    std::string_view id = std::string_view(url).substr(at + kPayloadMarker.size());
    if (!id.starts_with(kPayloadPrefix)) return std::nullopt;
    id.remove_prefix(kPayloadPrefix.size());
    // Only plain digits pass, and 18 of them always fit in 64 bits, so stoull below cannot throw.
    if (id.empty() || id.size() > 18 || id.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    return std::stoull(std::string(id));
}

std::string payloadName(uint64_t id) {
    return std::string(kPayloadPrefix) + std::to_string(id);
}

}  // namespace

GaClient::GaClient(GaServices services, GaDevice device, std::string collectUrl)
    : m_services(std::move(services)), m_device(std::move(device)), m_collectUrl(std::move(collectUrl)) {
    m_apple = m_device.model.starts_with("iP");
    // Listening from the start: an instance that is never initialised only drops these hits.
    m_systemListener =
        m_services.engine.systemListeners().add([this](const engine::SystemEvent& e) { onSystemEvent(e); });
}

GaClient::~GaClient() = default;

double GaClient::now() const {
    return m_services.engine.clock().nowMs();
}

void GaClient::debug(const GaParams& value, const std::string& label) const {
    if (m_debug && m_services.print) m_services.print(gaDebugText(value, label));
}

// Each check that can refuse comes before the first member is written, so a refused call leaves
// the client as it was and init() may be tried again with better options. After a success
// m_defaults is set and any further call is refused.
std::optional<std::string> GaClient::init(const nlohmann::json& options) {
    if (m_defaults) return "Google Analytics should only be initialized once";
    const nlohmann::json testId = option(options, "testTrackingID");
    const nlohmann::json productionId = option(options, "productionTrackingID");
    const nlohmann::json isLive = option(options, "isLive");
    // An id that is not a text, or is empty, names no property: the hits would go nowhere.
    if (!isNonEmptyText(testId)) return "Google Analytics fatal error. Test tracking ID is required.";
    // Only a real JSON boolean will do; 1 or the text "true" is refused like a missing option.
    if (!isLive.is_boolean())
        return "Google Analytics fatal error. isLive parameter is required. Set to true or false";
    if (isLive == true && !isNonEmptyText(productionId))
        return "Google Analytics fatal error. Production tracking ID is required when Live.";
    m_debug = truthy(option(options, "debug"));

    const bool simulator = m_device.environment == "simulator";
    if (isLive == true && simulator && m_services.print)
        m_services.print(
            "Google Analytics: We are doing it live but simulator still uses test tracking ID, device uses "
            "production ID.");
    // An option that is missing and one given as null both take the fallback.
    auto orElse = [&](const char* key, GaParams fallback) {
        const nlohmann::json v = option(options, key);
        return v.is_null() ? fallback : GaParams(v);
    };
    // Sizes lose their fraction: a content area of 320.5 by 480 becomes "320x480".
    auto whole = [](double d) { return std::to_string(static_cast<int64_t>(std::trunc(d))); };
    GaParams defaults = GaParams::object();
    // The production id needs both a live configuration and a real device; a simulator reports to
    // the test id even when isLive is true.
    defaults["tid"] = GaParams(isLive == true && !simulator ? productionId : testId);
    defaults["v"] = orElse("protocolVersion", 1);
    defaults["cid"] = GaParams(option(options, "clientID"));
    defaults["uid"] = GaParams(option(options, "userID"));
    defaults["an"] = orElse("appName", m_device.appName);
    defaults["aid"] = GaParams(option(options, "appID"));
    defaults["av"] = orElse("appVersion", m_device.appVersion);
    defaults["sr"] = whole(m_device.pixelWidth) + "x" + whole(m_device.pixelHeight);
    defaults["vp"] = whole(m_device.contentWidth) + "x" + whole(m_device.contentHeight);
    defaults["ul"] = m_device.language;
    defaults["aip"] = 1;
    // Merged last, so the configuration can replace the defaults set above as well as add to them.
    mergeGaParams(defaults, GaParams(option(options, "additionalDefaultParams")));
    m_defaultParams = defaults;
    m_defaults = encodeGaParams(defaults);
    debug(defaults, "Default parameters sent with all events");
    m_sessionParams = GaParams(option(options, "sessionParams"));
    if (m_apple) startUserAgentProbe();
    return std::nullopt;
}

// Layers the parameters: the type first, then the hit's own, then the caller's extra, so a later
// layer wins where keys meet.
void GaClient::hit(const char* type, GaParams own, const GaParams& extra) {
    GaParams params = GaParams::object();
    params["t"] = type;
    for (auto& [key, value] : own.items()) params[key] = std::move(value);
    mergeGaParams(params, extra);
    send(std::move(params));
}

void GaClient::event(const GaParams& category, const GaParams& action, const GaParams& label,
                     const GaParams& value, const GaParams& extra) {
    hit("event", {{"ec", category}, {"ea", action}, {"el", label}, {"ev", value}}, extra);
}

void GaClient::time(const GaParams& duration, const GaParams& category, const GaParams& variable,
                    const GaParams& label, const GaParams& extra) {
    hit("timing",
        {{"utt", wholeMilliseconds(duration)}, {"utc", category}, {"utv", variable}, {"utl", label}}, extra);
}

void GaClient::social(const GaParams& network, const GaParams& target, const GaParams& action,
                      const GaParams& extra) {
    hit("social", {{"sn", network}, {"st", target}, {"sa", action}}, extra);
}

void GaClient::error(const GaParams& description, const GaParams& fatal, const GaParams& extra) {
    // Fatal means true or a number equal to 1; null, other numbers and the text "1" are sent as 0.
    const bool isFatal = fatal == true || (fatal.is_number() && fatal.get<double>() == 1);
    hit("exception", {{"exd", description}, {"exf", isFatal ? 1 : 0}}, extra);
}

void GaClient::enterScene(const GaParams& name, const GaParams& extra) {
    // Set before the hit is built, because send() fills in cd from m_screen and this view must
    // carry its own name, not the previous one.
    m_screen = name;
    hit("screenview", GaParams::object(), extra);
}

void GaClient::sceneEntered(const std::string& analyticsName, const std::string& currentScene) {
    if (!m_autoScreenViews) return;
    std::string name = !analyticsName.empty() ? analyticsName : !m_overlay.empty() ? m_overlay : currentScene;
    // Keeps what follows the last dot: "scenes.menu.main" is reported as "main", and a name
    // without a dot stays whole.
    if (const size_t dot = name.rfind('.'); dot != std::string::npos) name.erase(0, dot + 1);
    enterScene(name);
}

void GaClient::overlayOpening(const std::string& overlayName) {
    if (!m_autoScreenViews) return;
    // Taken when the overlay opens, before its own screen view can replace m_screen;
    // overlayEnded() goes back to this name.
    m_beforeOverlay = m_screen;
    m_overlay = overlayName;
}

void GaClient::overlayEnded() {
    if (!m_autoScreenViews) return;
    m_overlay.clear();
    // Null means no screen had been entered when the overlay opened, so there is nothing to return
    // to.
    if (!m_beforeOverlay.is_null()) enterScene(m_beforeOverlay);
}

// Handles both new hits and resends. resendOf carries the id of a hit already held offline, so its
// answer settles the same queue entry instead of making a second one.
void GaClient::send(GaParams params, std::optional<uint64_t> resendOf) {
    if (disabled || !m_defaults) {
        debug("Not initialized or disabled. Not sending to Google");
        return;
    }
    // Counted up only for new hits that passed the check above, so the first is pid1 and dropped
    // hits use no id.
    const uint64_t id = resendOf ? *resendOf : ++m_lastPayload;
    if (m_waitForUserAgent && !m_userAgent) {
        debug(
            "Not sending data because user agent is still missing. Will retry when user agent is available");
        // The time stored is when the hit was made, from which queueStep() later works out its
        // delay. A resend that is already offline is not added again.
        if (!m_queue.isOffline(id)) logEvicted(m_queue.addOffline(id, {.time = now(), .params = params}));
        return;
    }
    if (m_userAgent) params["ua"] = *m_userAgent;
    // A hit held back gets the screen current when it finally goes out.
    if (!m_screen.is_null() && !params.contains("cd")) params["cd"] = m_screen;
    const std::string body = *m_defaults + encodeGaParams(params);
    if (QueuedHit* held = m_queue.offline(id)) {
        // A resend keeps what it was sent with, as the first resend filled it in.
        held->params = params;
        held->underWay = true;
    } else {
        m_queue.addPending(id, {.time = now(), .params = params});
    }
    // The hit is in the queue before the request starts, so whenever the answer arrives onAnswer()
    // has an entry to settle.
    engine::HttpRequest request{.method = "POST",
                                .url = m_collectUrl + "#" + std::string(kPayloadMarker) + payloadName(id),
                                .headers = {{"Content-Type", "application/x-www-form-urlencoded"}},
                                .body = body};
    m_services.http.request(std::move(request), m_lifetime.token(),
                            [this](const engine::HttpResponse& r) { onAnswer(r); });
    debug("Sending payload: " + payloadName(id) + ": " + m_collectUrl + "?" + body);
}

// Delivery is what drives resending: each success runs queueStep(), so a backlog drains one hit at
// a time. A failure starts no resend, which keeps a dead connection from causing a loop of
// retries.
void GaClient::onAnswer(const engine::HttpResponse& response) {
    const auto id = payloadOf(response.url);
    if (!id) return;
    if (!response.isError) {
        debug("Payload sent successfully");
        m_queue.delivered(*id);
        queueStep();
        return;
    }
    debug("ERROR: Payload delivery unsuccessful");
    const GaQueue::Outcome out = m_queue.fail(*id);
    switch (out.failure) {
        case GaQueue::Failure::Discarded:
            debug("ERROR: Retried this payload to many times, discarding");
            break;
        case GaQueue::Failure::RetryLater:
            debug("ERROR: Offline payload failing again, will retry later");
            break;
        case GaQueue::Failure::MovedOffline:
            debug(
                "ERROR: Failed to send payload, moving to offline where it will be retried once a successful "
                "payload has been delivered");
            break;
        case GaQueue::Failure::Unknown:
            break;
    }
    // Moving a failed hit offline can push older ones out of the limited queue, and those losses
    // are logged.
    logEvicted(out.evicted);
}

// These go to the logger as warnings rather than through debug(), so lost hits show even with the
// debug option off.
void GaClient::logEvicted(const std::vector<uint64_t>& ids) const {
    for (uint64_t id : ids)
        m_services.logger.warning(kChannel, "offline hits are kept up to " +
                                                std::to_string(GaQueue::kOfflineLimit) +
                                                ": dropping the oldest, " + payloadName(id));
}

// The order matters: overdue hits are moved offline first, then hits that are too old are dropped,
// and only then is one chosen, so the choice is made from an up-to-date queue. All steps use the
// same time.
void GaClient::queueStep() {
    const double t = now();
    std::vector<uint64_t> evicted;
    for (size_t n = m_queue.timeOut(t, evicted).size(); n > 0; --n)
        debug("Timed out, will be sent as offline payload");
    logEvicted(evicted);
    if (const size_t stale = m_queue.dropStale(t))
        m_services.logger.warning(kChannel,
                                  "dropping " + std::to_string(stale) +
                                      " offline hits older than 4 hours: the collect endpoint refuses them");
    auto [id, next] = m_queue.nextToResend();
    // Nothing is waiting, so the chain of resends ends until another delivery.
    if (!next) return;
    debug("Found waiting offline event to be sent");
    // The hit's age in whole milliseconds: made at 10000 and resent at 70000.9, it carries 60000.
    // It is worked out afresh for each resend, replacing the value from an earlier attempt.
    next->params["qt"] = static_cast<int64_t>(std::trunc(t - next->time));
    // The parameters are passed by value, so send() can fill in its copy and then store it back
    // into the same queue entry.
    send(next->params, id);
}

void GaClient::startUserAgentProbe() {
    const auto page = m_services.storage.pathFor(kUserAgentPage, engine::BaseDir::Resource);
    if (page.empty() || !m_services.storage.exists(page)) {
        m_services.logger.error(
            kChannel,
            std::string("Google Analytics: ERROR. Can't find local User Agent HTML file: ") + kUserAgentPage);
        return;
    }
    if (!m_services.openWebView) return;
    // Above the visible area: the view is only there to be asked who it is.
    m_webView = m_services.openWebView(
        kUserAgentPage, {.x = 0, .y = -m_device.contentHeight, .width = 5, .height = 5},
        m_lifetime.token().guard([this](const GaNavigation& n) { onNavigation(n); }));
    // Hits are held only if a view really opened; with no view no agent could ever arrive, and
    // they would wait without end.
    m_waitForUserAgent = m_webView != nullptr;
}

void GaClient::onNavigation(const GaNavigation& navigation) {
    if (navigation.errorCode) {
        if (m_services.print) m_services.print("Google Analytics ERROR. Failed to get user agent!");
        return;
    }
    // Only the first agent found counts; later navigations change nothing.
    if (m_userAgent || navigation.url.empty()) return;
    const size_t at = navigation.url.rfind(kUserAgentMarker);
    // A URL without the marker, or with nothing after it, is passed over and the client goes on
    // waiting. One ending in "userAgent=Mozilla%2F5.0" gives "Mozilla/5.0".
    if (at == std::string::npos || at + kUserAgentMarker.size() == navigation.url.size()) return;
    // The page puts the agent in its URL escaped; it is read back once, as the browser sent it.
    m_userAgent = engine::urlUnescape(std::string_view(navigation.url).substr(at + kUserAgentMarker.size()));
    debug("User agent from web view");
    m_webView.reset();
    // Sends the first of the hits held during the wait; its delivery then brings out the next.
    queueStep();
}

void GaClient::onSystemEvent(const engine::SystemEvent& e) {
    using engine::SystemEventType;
    // Ignored events leave m_periodStart alone too, so a suspend and resume during an ad stay
    // inside the period already running.
    if (m_ignore) return;
    if (e.type == SystemEventType::ApplicationStart || e.type == SystemEventType::ApplicationResume) {
        // Recorded even if send() then drops the start hit, so a client initialised later can
        // still report the length of this period at its end.
        m_periodStart = now();
        char hour[8];
        // Two digits, so 7 becomes "07"; the remainder keeps the text short enough for the buffer.
        // Without an hour source it is "00".
        std::snprintf(hour, sizeof hour, "%02d", m_services.hourOfDay ? m_services.hourOfDay() % 24 : 0);
        GaParams extra = {{"sc", "start"}};
        // The configured session parameters go with the start hit only and are merged over sc.
        mergeGaParams(extra, m_sessionParams);
        event("Sessions", "Session control", "start", hour, extra);
    } else if (e.type == SystemEventType::ApplicationSuspend && m_periodStart) {
        // Whole seconds, rounded down: started at 5000 ms and suspended at 65900 ms gives 60.
        const auto seconds = static_cast<int64_t>(std::floor((now() - *m_periodStart) / 1000));
        event("Sessions", "Session control", "end", seconds, GaParams{{"sc", "end"}});
    }
}

}  // namespace telemetry
