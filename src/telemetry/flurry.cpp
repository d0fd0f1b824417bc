/*
 * Records a started flag and a growing list of events, and logs each call. Nothing checks the
 * flag, so events logged before startSession() are kept as well.
 */
#include "telemetry/flurry.hpp"

namespace telemetry {

void Flurry::startSession(const std::string& apiKey) {
    m_started = true;
    m_logger.debug("flurry", apiKey.empty() ? "session started without an API key" : "session started");
}

void Flurry::logEvent(const std::string& name, std::optional<std::pair<std::string, std::string>> parameter) {
    if (parameter)
        m_logger.debug("flurry", "logEvent ", name, " {", parameter->first, " = ", parameter->second, "}");
    else
        m_logger.debug("flurry", "logEvent ", name);
    // Moved only after the log line above has read it.
    m_events.push_back({name, std::move(parameter)});
}

}  // namespace telemetry
