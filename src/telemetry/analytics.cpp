/*
 * Passes the game's events, scenes and errors on to Google Analytics clients and to Flurry. init()
 * reads the settings and builds a client for each active tracker; the names that came up are
 * listed in m_providers, which the reporting calls check before they send. A tracker's name mostly
 * acts as a gate: events and errors that pass it go to all clients, while a scene goes to the
 * named one alone. Until init() has run, the reporting calls reach no provider, though they can
 * still be recorded.
 */
#include "telemetry/analytics.hpp"

#include <algorithm>

namespace telemetry {

namespace {

constexpr const char* kChannel = "ANALYTICS";

// Only null and false count as untrue. JSON values of different types compare unequal, so 0 and an
// empty string both pass as true.
bool truthy(const nlohmann::json& v) {
    return !v.is_null() && v != false;
}

bool given(const std::string& text) {
    return !text.empty();
}

// Null keeps a missing value apart from a value of 0 in the record and the log.
nlohmann::json valueOrNull(std::optional<double> value) {
    return value ? nlohmann::json(*value) : nlohmann::json();
}

}  // namespace

Analytics::Analytics(foundation::Logger& logger, AnalyticsDef def)
    : m_logger(logger), m_def(std::move(def)), m_flurry(logger) {}

Analytics::~Analytics() = default;

// Without keepCalls nothing is stored, so the list does not grow during a long run.
void Analytics::record(nlohmann::json call) {
    if (m_def.keepCalls) m_calls.push_back(std::move(call));
}

std::string Analytics::defaultLabel() const {
    return m_def.defaultLabel ? m_def.defaultLabel() : "nil";
}

// The pointer is borrowed from m_clients, which keeps ownership; it is null for a name that has no
// client.
GaClient* Analytics::client(const std::string& tracker) const {
    for (const auto& [name, c] : m_clients)
        if (name == tracker) return c.get();
    return nullptr;
}

// Both halves are needed: "flurry" can stand among the providers but has no client here, so it
// fails the first test and a call naming it as tracker sends nothing to Google Analytics.
bool Analytics::isGaProvider(const std::string& tracker) const {
    const GaClient* c = client(tracker);
    return c != nullptr && c->customType == "ga" &&
           std::find(m_providers.begin(), m_providers.end(), tracker) != m_providers.end();
}

void Analytics::init(const nlohmann::json& config, const std::string& uuid, const std::string& packageName,
                     bool autoScreenViews) {
    // An empty uuid or package name only warns; the trackers are still built, with null in that
    // option. Settings that are not an object end the start below.
    if (uuid.empty()) m_logger.warning(kChannel, "UUID Not Specified");
    if (packageName.empty()) m_logger.warning(kChannel, "pkgName Not Specified");
    if (!config.is_object()) {
        m_logger.warning(kChannel, "Invalid configuraiton");
        return;
    }
    m_logger.log(kChannel, "Initializing Analytics (uuid: " + uuid + ")");
    m_logger.dump(kChannel, foundation::withoutSecrets(config));
    m_configuration = config;
    // Fetched once but checked inside the loop, after the active test, so settings with no active
    // tracker bring no complaint about a missing address.
    const nlohmann::json url = config.value("collectUrl", nlohmann::json());
    for (const char* name : kTrackers) {
        auto it = config.find(name);
        if (it == config.end() || it->is_null()) continue;
        if (!it->is_object()) {
            m_logger.error(kChannel,
                           std::string("the ") + name + " entry is not a table; the tracker is skipped");
            continue;
        }
        if (!truthy(it->value("active", nlohmann::json()))) continue;
        if (!url.is_string() || url.get_ref<const std::string&>().empty()) {
            m_logger.error(kChannel, std::string("no collectUrl in the analytics settings; the tracker ") +
                                         name + " is skipped");
            continue;
        }
        buildTracker(name, *it, url.get<std::string>(), uuid, packageName, autoScreenViews);
    }
    const auto& flurry = config.value("flurry", nlohmann::json());
    // Stricter than the trackers' test: only a JSON true will do. An active of 1 switches a
    // tracker on but leaves Flurry off.
    if (flurry.is_object() && flurry.value("active", nlohmann::json()) == true) {
        m_logger.log(kChannel, "Initializing flurry");
        const auto& key = flurry.value("apiKey", nlohmann::json());
        m_flurry.startSession(key.is_string() ? key.get<std::string>() : std::string());
        m_providers.push_back("flurry");
    }
    m_logger.log(kChannel, "Analytics module initialized with the following providers:", m_providers);
}

void Analytics::buildTracker(const std::string& name, const nlohmann::json& entry,
                             const std::string& collectUrl, const std::string& uuid,
                             const std::string& packageName, bool autoScreenViews) {
    m_logger.log(kChannel, "Initializing Google Analytics for " + name);
    auto made = m_def.makeClient ? m_def.makeClient(collectUrl) : nullptr;
    // No factory, or one that returns nothing, leaves the tracker out without an error line.
    if (!made) return;
    // A key missing from the entry becomes null, so the options always carry the same set of keys.
    auto field = [&entry](const char* key) { return entry.value(key, nlohmann::json()); };
    nlohmann::json options = {
        {"isLive", field("isLive")},
        {"productionTrackingID", field("productionID")},
        {"testTrackingID", field("testID")},
        {"debug", field("debug")},
        {"clientID", uuid.empty() ? nlohmann::json() : nlohmann::json(uuid)},
        {"appID", packageName.empty() ? nlohmann::json() : nlohmann::json(packageName)}};
    // A returned text means refusal. The client is not yet in m_clients, so returning here
    // destroys it and no later event can reach it.
    if (auto refused = made->init(options)) {
        m_logger.error(kChannel, *refused + " (tracker " + name + "); the tracker is skipped");
        return;
    }
    made->customType = "ga";
    m_logger.log("analytics", "Initializing Google Analytics for " + name + " done");
    if (autoScreenViews) made->enableAutoScreenViews();
    // Stored before the Session event goes out, because broadcast() walks m_clients and the new
    // client would otherwise miss its own session.
    m_clients.emplace_back(name, std::move(made));
    // Every client built so far hears it: with both trackers, the first one hears it twice.
    const std::string label = defaultLabel();
    broadcast("Session", label, label, std::nullopt, name);
    // Listed last, once the tracker is complete. The Session event above does not depend on it,
    // since broadcast() does not look at m_providers.
    m_providers.push_back(name);
}

void Analytics::broadcast(const std::string& category, const std::string& action, const nlohmann::json& label,
                          std::optional<double> value, const std::string& eventType) {
    m_logger.debug(kChannel, "Google Analytics Event");
    m_logger.debug(kChannel, "category ", category);
    m_logger.debug(kChannel, "action ", action);
    m_logger.debug(kChannel, "label ", label);
    m_logger.debug(kChannel, "value ", valueOrNull(value));
    m_logger.debug(kChannel, "eventType ", eventType);
    // Tried from the fullest form down. Category "Menu", action "Open", label "Pack" and value 2
    // are all sent; without the value the first three go; without a label the default one takes
    // its place. An empty category or action sends nothing and leaves a warning. The eventType is
    // only logged and does not choose a client.
    if (given(category) && given(action) && truthy(label) && value) {
        for (auto& [name, c] : m_clients) c->event(category, action, GaParams(label), *value);
    } else if (given(category) && given(action) && truthy(label)) {
        for (auto& [name, c] : m_clients) c->event(category, action, GaParams(label));
    } else if (given(category) && given(action)) {
        // A value without a label is dropped here.
        const std::string fallback = defaultLabel();
        for (auto& [name, c] : m_clients) c->event(category, action, fallback);
    } else {
        m_logger.warning(kChannel, "Incorrectly reported analytics event for " + category);
    }
}

void Analytics::event(const std::string& category, const std::string& action, const nlohmann::json& label,
                      const std::string& tracker, std::optional<double> value) {
    // Recorded before any provider is checked, so the kept calls include those that no provider
    // receives.
    record({{"call", "event"},
            {"category", category},
            {"action", action},
            {"label", label},
            {"tracker", tracker},
            {"value", valueOrNull(value)}});
    m_logger.log(kChannel, "Event called with eventType " + tracker);
    // The tracker only decides whether Google Analytics hears the event at all; Flurry below gets
    // it whatever tracker is named.
    if (isGaProvider(tracker)) broadcast(category, action, label, value, tracker);
    if (std::find(m_providers.begin(), m_providers.end(), "flurry") != m_providers.end())
        logToFlurry(category, action, label);
}

// The caller's own label: the package name stands in only for Google Analytics.
void Analytics::logToFlurry(const std::string& category, const std::string& action,
                            const nlohmann::json& label) {
    // Flurry takes a name and at most one parameter. "Menu", "Open" and label "Pack" log the event
    // "Menu" with Open = Pack; without a label the two texts are joined without a separator to
    // "MenuOpen"; without an action the category stands alone.
    m_logger.log(kChannel, "flurry log event");
    if (given(action) && truthy(label))
        m_flurry.logEvent(category, std::pair{action, foundation::textOf(label)});
    else if (given(action))
        m_flurry.logEvent(category + action);
    else
        m_flurry.logEvent(category);
}

void Analytics::scene(const std::string& name, const std::string& tracker) {
    record({{"call", "scene"}, {"name", name}, {"tracker", tracker}});
    if (!isGaProvider(tracker)) return;
    m_logger.log(kChannel, "Google Analytics Scene");
    // The pointer needs no test: isGaProvider() has just found this client.
    client(tracker)->enterScene(name);
}

void Analytics::error(const std::string& description, const std::string& tracker) {
    record({{"call", "error"}, {"description", description}, {"tracker", tracker}});
    if (!isGaProvider(tracker)) return;
    m_logger.warning(kChannel, "Google Analytics Error: " + description);
    // All clients get the error, not only the named tracker's, unlike scene().
    for (auto& [name, c] : m_clients) c->error(description, false);
}

// Reaches the clients that exist now; Flurry and the recorded calls are not affected, and a client
// built later is not told.
void Analytics::setIgnore(bool ignore) {
    for (auto& [name, c] : m_clients) c->setIgnore(ignore);
}

}  // namespace telemetry
