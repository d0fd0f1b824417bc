/*
 * Implements service modules that record what they are asked to report, so that a test can read
 * the calls or counts back in the order they were made. Initialisation and counts also leave a
 * line in the log.
 */
#include "foundation/startup/stand_ins.hpp"

namespace foundation {

void StandInAnalytics::init(const nlohmann::json& section, const std::string& uuid,
                            const std::string& packageName) {
    (void)section;
    calls.push_back({{"op", "init"}, {"uuid", uuid}, {"packageName", packageName}});
    m_logger.debug("analytics", "init for ", packageName);
}

void StandInAnalytics::event(const std::string& category, const std::string& action,
                             const nlohmann::json& label, const std::string& tracker,
                             std::optional<double> value) {
    nlohmann::json call = {{"op", "event"}, {"category", category}, {"action", action}, {"label", label}};
    // The default tracker is left out, so an event on "ga_app" without a value yields a record
    // with just op, category, action and label.
    if (tracker != "ga_app") call["tracker"] = tracker;
    if (value) call["value"] = *value;
    calls.push_back(std::move(call));
}

void StandInAnalytics::scene(const std::string& name, const std::string& tracker) {
    nlohmann::json call = {{"op", "scene"}, {"name", name}};
    if (tracker != "ga_app") call["tracker"] = tracker;
    calls.push_back(std::move(call));
}

bool StandInStatHat::init(const nlohmann::json& options) {
    const auto& key = options.is_object() ? options.value("user_key", nlohmann::json()) : nlohmann::json();
    // A missing, non-string or empty user_key is refused with false.
    initialised = key.is_string() && !key.get<std::string>().empty();
    if (!initialised) m_logger.warning("StatHat", "no account key: counts are not sent");
    return initialised;
}

void StandInStatHat::count(const std::string& stat, double count) {
    // Recorded whether or not init accepted the key.
    counts.emplace_back(stat, count);
    m_logger.debug("StatHat", "count ", stat, count);
}

}  // namespace foundation
