// Minimal modules for the services of the layers above the foundation that the app does not
// have yet (analytics, the counter client, ads): they accept start-up's calls, log
// them on their channel and remember what they were asked, so runs and tests can see
// start-up's traffic.
#pragma once

#include <string>
#include <vector>

#include "foundation/log/logger.hpp"
#include "foundation/startup/services.hpp"

namespace foundation {

class StandInAnalytics final : public AnalyticsService {
  public:
    explicit StandInAnalytics(Logger& logger) : m_logger(logger) {}
    void init(const nlohmann::json& section, const std::string& uuid,
              const std::string& packageName) override;
    // Each call as {"op", "category", "action", "label"}, with "tracker" and "value" only when
    // they are not the defaults; screen views as {"op": "scene", "name"}.
    void event(const std::string& category, const std::string& action, const nlohmann::json& label = nullptr,
               const std::string& tracker = "ga_app", std::optional<double> value = std::nullopt) override;
    void scene(const std::string& name, const std::string& tracker = "ga_app") override;
    std::vector<nlohmann::json> calls;

  private:
    Logger& m_logger;
};

class StandInStatHat final : public StatHatService {
  public:
    explicit StandInStatHat(Logger& logger) : m_logger(logger) {}
    bool init(const nlohmann::json& options) override;
    void count(const std::string& stat, double count) override;
    std::vector<std::pair<std::string, double>> counts;
    bool initialised = false;

  private:
    Logger& m_logger;
};

class StandInAds final : public AdsService {};

}  // namespace foundation
