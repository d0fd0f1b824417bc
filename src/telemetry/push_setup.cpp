/*
 * Starts push notifications from the configuration, sends the player's tags and reacts to what
 * arrives. PushSetup::init looks up the app id for the platform and, on Android, initialises the
 * SDK with a handler and sends the result of tagSet; notifications then come back through
 * onNotification. DecliningPushSdk accepts the same SDK calls but only logs a warning.
 */
#include "telemetry/push_setup.hpp"

#include <algorithm>
#include <cctype>

namespace telemetry {

namespace {

std::string lower(std::string s) {
    // The lambda takes unsigned char because tolower is undefined for negative values other than
    // EOF, which a plain char can hold for non-ASCII bytes.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// The country of the locale start-up read ("language-country", a missing part as "nil").
std::string countryOf(const foundation::DeviceInfo& device) {
    const auto& both = device.localeLanguageAndCountry;
    const auto dash = both.find('-');
    // "en-US" gives "US"; "en-nil" and a text without a dash give an empty string.
    const std::string country = dash == std::string::npos ? std::string() : both.substr(dash + 1);
    return country == "nil" ? std::string() : country;
}

// The notification kinds in the order they are looked for; the first one set decides.
struct Kind {
    const char* key;
    const char* line;  // null: nothing is logged
};
// The order matters, since an earlier key hides later ones: with newLevels and playGame both set,
// the search stops at newLevels and no kind line is logged.
constexpr Kind kKinds[] = {
    {"newLevels", nullptr},
    {"playGame", "Play game notification received"},
    {"newGame", "Play game notification received"},
    {"badgeAchievement", "Badge achievement notification received"},
    {"levelAchievement", "Level achievement notification received"},
    {"reminderToPlay", "Reminder to play notification received"},
    {"actionSelected", "Action button pressed"},
};

// Null and false count as not set. 0 and an empty string count as set, because JSON values of
// different types do not compare equal to false.
bool isSet(const nlohmann::json& table, const char* key) {
    const auto it = table.find(key);
    return it != table.end() && !it->is_null() && *it != false;
}

}  // namespace

// m_said limits the warning to one per object, however many calls are declined.
void DecliningPushSdk::decline() {
    if (m_said) return;
    m_said = true;
    m_logger.warning(PushSetup::kChannel, "no push service on this platform: notifications stay off");
}

void DecliningPushSdk::init(const std::string&, const std::string&, PushHandler) {
    decline();
}
void DecliningPushSdk::setLogLevel(int, int) {
    decline();
}
void DecliningPushSdk::sendTags(const nlohmann::json&) {
    decline();
}
void DecliningPushSdk::sendTag(const std::string&, const std::string&) {
    decline();
}

// The full set is built only while the state has no onesignal_has_added_tags entry. With it, just
// the values that change between runs remain: rating, sessions and, when enabled, debug.
nlohmann::json PushSetup::tagSet() const {
    const auto& device = m_parts.device;
    nlohmann::json tags = nlohmann::json::object();
    if (!m_parts.state.has("onesignal_has_added_tags")) {
        const auto configured = m_parts.configuration.table(kSubject).is_object()
                                    ? m_parts.configuration.get(kSubject, "tags")
                                    : nlohmann::json();
        if (configured.is_object()) tags.update(configured);
        // Written after the configured tags, so these values replace a configured tag of the same
        // name.
        tags["packageName"] = foundation::textOf(m_parts.pkg);
        tags["country"] = lower(countryOf(device));
        tags["language"] = lower(device.localeLanguage);
        tags["platform"] = device.platformText();
        tags["onTablet"] = device.onTablet ? "true" : "false";
    }
    tags["hasRated"] = foundation::textOf(m_parts.state.get("hasRatedGame"));
    tags["sessions"] = foundation::textOf(m_parts.state.get("numLaunch"));
    if (device.debugEnabled) tags["debug"] = true;
    return tags;
}

void PushSetup::init() {
    auto& logger = m_parts.logger;
    const auto& device = m_parts.device;
    const auto appIds = m_parts.configuration.get(kSubject, "app_id");
    logger.log(kChannel, "app_id: ", appIds);
    // app_id is expected to be a table keyed by platform text. For any other type the iterator is
    // just a placeholder, and the is_object() test below keeps it from being read.
    const auto it = appIds.is_object() ? appIds.find(device.platformText()) : appIds.end();
    if (appIds.is_object() && it != appIds.end() && it->is_string()) {
        const std::string appId = it->get<std::string>();
        const auto project = m_parts.configuration.get(kSubject, "google_project_number");
        logger.log(kChannel, "onesignal app id: " + appId);
        logger.log(kChannel, "onesignal google_project_number: " + foundation::textOf(project));
        // Set before the SDK's init so that the level already applies during it; the later
        // setLogLevel(0, 0) replaces it whether or not debug is enabled.
        if (device.debugEnabled) m_parts.sdk.setLogLevel(4, 4);
        if (device.onAndroid) {
            // The handler captures this, so it is guarded by m_lifetime: a notification that
            // arrives after this object is gone does not reach it.
            m_parts.sdk.init(
                appId, project.is_string() ? project.get<std::string>() : foundation::textOf(project),
                m_lifetime.token().guard([this](const std::string& message, const nlohmann::json& data,
                                                bool isActive) { onNotification(message, data, isActive); }));
            m_parts.sdk.setLogLevel(0, 0);
            const auto tags = tagSet();
            m_parts.sdk.sendTags(tags);
            logger.log(kChannel, "tags: ", tags);
            return;
        }
    }
    logger.log(kChannel, "onesignal config not found. Not being initialized.");
}

void PushSetup::onNotification(const std::string& message, const nlohmann::json& additionalData,
                               bool isActive) {
    auto& logger = m_parts.logger;
    logger.log(kChannel, "Notification received: ");
    logger.log(kChannel, "message: " + message);
    if (!additionalData.is_null()) logger.log(kChannel, additionalData);
    logger.log(kChannel, std::string("isActive: ") + (isActive ? "true" : "false"));
    if (!additionalData.is_object()) return;
    for (const auto& kind : kKinds) {
        if (!isSet(additionalData, kind.key)) continue;
        if (kind.line) logger.log(kChannel, kind.line);
        // string_view makes this compare the characters; two const char* would compare addresses.
        // Analytics may be null, in which case the reminder is only logged.
        if (std::string_view(kind.key) == "reminderToPlay" && m_parts.analytics)
            m_parts.analytics->event("notification", "reminderToPlay");
        return;
    }
}

void PushSetup::setTag(const std::string& key, const nlohmann::json& value) {
    if (key.empty()) return;
    m_parts.sdk.sendTag(key, foundation::textOf(value));
}

}  // namespace telemetry
