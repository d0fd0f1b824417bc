/*
 * Decides whether enough time has passed to show another ad of a type. init() turns the
 * configuration into one entry per capped type and starts all waits from the same moment.
 * isFrequencyReached() compares the elapsed seconds with the wait that applies, and reset() or
 * adShown() moves a type from its first wait to the repeating one. Until init() runs the map is
 * empty and no type is held back.
 */
#include "ads/ads_frequency.hpp"

namespace ads {

namespace {

constexpr const char* kChannel = "ads";
constexpr double kOlderFirstWait = 60;
constexpr double kOlderBetweenWait = 120;

}  // namespace

AdsFrequency::AdsFrequency(engine::Clock& clock, foundation::Logger& logger,
                           const foundation::StateStore* state)
    : m_clock(clock), m_logger(logger), m_state(state) {}

double AdsFrequency::readWait(const std::string& where, const nlohmann::json& group, const char* key) {
    const auto it = group.find(key);
    // Missing or null is a normal way to say no wait, so it passes without a warning.
    if (it == group.end() || it->is_null()) return 0;
    if (it->is_number()) return it->get<double>();
    m_logger.warning(kChannel, "ads_display_settings: " + where + "." + key + " is not a number; 0 is used");
    return 0;
}

AdsFrequency::Limits AdsFrequency::readGroup(const std::string& type, const nlohmann::json& entry,
                                             const char* group) {
    const auto it = entry.find(group);
    if (it == entry.end() || it->is_null()) return {};
    if (!it->is_object()) {
        m_logger.warning(kChannel,
                         "ads_display_settings: " + type + "." + group + " is not an object; 0 is used");
        return {};
    }
    const std::string where = type + "." + group;
    return {.timeFirst = readWait(where, *it, "time_first"), .time = readWait(where, *it, "time")};
}

// The older form caps the interstitial alone, for both user groups.
void AdsFrequency::readOlderForm(const nlohmann::json& config) {
    Limits limits{.timeFirst = kOlderFirstWait, .time = kOlderBetweenWait};
    // Without "TIME" both counts are ignored. With it each falls back alone: giving only
    // frequency_count_between_ads as 30 yields waits of 60 and 30.
    if (config.value("frequency_type", nlohmann::json()) == "TIME") {
        auto count = [&](const char* key, double fallback) {
            const auto it = config.find(key);
            if (it == config.end() || it->is_null()) return fallback;
            if (it->is_number()) return it->get<double>();
            m_logger.warning(kChannel, std::string(key) + " is not a number; " +
                                           foundation::textOf(fallback) + " is used");
            return fallback;
        };
        limits = {.timeFirst = count("frequency_count_before_first_ad", kOlderFirstWait),
                  .time = count("frequency_count_between_ads", kOlderBetweenWait)};
    }
    m_types["interstitial"] = {.newUser = limits, .returningUser = limits};
}

void AdsFrequency::init(const nlohmann::json& config) {
    // Forgets the types of an earlier configuration, which would otherwise keep their caps.
    m_types.clear();
    const nlohmann::json settings =
        config.is_object() ? config.value("ads_display_settings", nlohmann::json()) : nlohmann::json();
    if (settings.is_object()) {
        for (const auto& [type, entry] : settings.items()) {
            if (!entry.is_object()) {
                m_logger.warning(kChannel, "ads_display_settings: " + type + " is not an object; 0 is used");
                m_types[type] = {};
                continue;
            }
            m_types[type] = {.newUser = readGroup(type, entry, "new_user"),
                             .returningUser = readGroup(type, entry, "returning_user")};
        }
        // try_emplace leaves the entries just read as they are and adds zero waits for the rest;
        // types outside kAdTypes stay too.
        for (const char* type : kAdTypes) m_types.try_emplace(type);
    } else {
        if (!settings.is_null())
            m_logger.warning(kChannel, "ads_display_settings is not an object; the older cap form is used");
        readOlderForm(config.is_object() ? config : nlohmann::json::object());
    }
    const int64_t now = m_clock.wallSeconds();
    for (auto& [type, caps] : m_types) {
        caps.timeLastAd = now;
        caps.hasShownFirst = false;
    }
    m_initialized = true;
}

bool AdsFrequency::returningUser() const {
    // A count of 1 is still a new user, 2 a returning one; no store or a value that is not a
    // number also means new.
    const nlohmann::json launches = m_state ? m_state->get("numLaunch") : nlohmann::json();
    return launches.is_number() && launches.get<double>() > 1;
}

bool AdsFrequency::isFrequencyReached(const std::string& type) const {
    const auto it = m_types.find(type);
    if (it == m_types.end()) return true;
    const TypeCaps& caps = it->second;
    const Limits& group = returningUser() ? caps.returningUser : caps.newUser;
    const double limit = caps.hasShownFirst ? group.time : group.timeFirst;
    // With waits of 60 and 120 and init at 1000, the first ad may come at 1060; a reset() at 1070
    // holds the next until 1190.
    return static_cast<double>(m_clock.wallSeconds() - caps.timeLastAd) >= limit;
}

void AdsFrequency::reset(const std::string& type) {
    const auto it = m_types.find(type);
    if (it == m_types.end()) return;
    it->second.timeLastAd = m_clock.wallSeconds();
    it->second.hasShownFirst = true;
}

void AdsFrequency::reset() {
    // Changes only the values of existing keys, so the loop over the map stays valid.
    for (auto& [type, caps] : m_types) reset(type);
}

// Switches to the repeating wait but still counts from the old time: with init at 1000, a call at
// 1060 and a time of 120, the next ad may come at 1120, where reset() would give 1180.
void AdsFrequency::adShown(const std::string& type) {
    const auto it = m_types.find(type);
    if (it != m_types.end()) it->second.hasShownFirst = true;
}

std::optional<AdsFrequency::TypeCaps> AdsFrequency::caps(const std::string& type) const {
    const auto it = m_types.find(type);
    if (it == m_types.end()) return std::nullopt;
    return it->second;
}

}  // namespace ads
