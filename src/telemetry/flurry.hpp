// The stand-in for the Flurry analytics SDK, which does not exist on this platform: it
// accepts what the facade calls (a start with an API key, events with an optional single
// parameter) as the SDK would without a network, logs each at DEBUG on the channel "flurry"
// and remembers the events so runs and tests can see them. The key is never logged.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/log/logger.hpp"

namespace telemetry {

class Flurry {
  public:
    struct Event {
        std::string name;
        std::optional<std::pair<std::string, std::string>> parameter;
        bool operator==(const Event&) const = default;
    };

    explicit Flurry(foundation::Logger& logger) : m_logger(logger) {}

    void startSession(const std::string& apiKey);
    void logEvent(const std::string& name,
                  std::optional<std::pair<std::string, std::string>> parameter = std::nullopt);

    bool started() const { return m_started; }
    const std::vector<Event>& events() const { return m_events; }

  private:
    foundation::Logger& m_logger;
    bool m_started = false;
    std::vector<Event> m_events;
};

}  // namespace telemetry
