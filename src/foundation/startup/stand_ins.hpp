// Minimal modules for contexts made without a layer above the foundation (unit fixtures of
// the layers that report or show ads): a recording analytics module, which remembers what it
// was asked so tests can see the traffic, and an ad layer with no house ads.
#pragma once

#include <string>
#include <vector>

#include "foundation/log/logger.hpp"
#include "foundation/startup/services.hpp"

namespace foundation {

// Each call as {"op", "category", "action", "label"}, with "tracker" and "value" only when
// they are not the defaults; screen views as {"op": "scene", "name"}.
class StandInAnalytics final : public AnalyticsService {
  public:
    explicit StandInAnalytics(Logger& logger) : m_logger(logger) {}
    void init(const nlohmann::json&, const std::string& uuid, const std::string& packageName) override {
        calls.push_back({{"op", "init"}, {"uuid", uuid}, {"packageName", packageName}});
        m_logger.debug("analytics", "init for ", packageName);
    }
    void event(const std::string& category, const std::string& action, const nlohmann::json& label = nullptr,
               const std::string& tracker = "ga_app", std::optional<double> value = std::nullopt) override {
        nlohmann::json call = {{"op", "event"}, {"category", category}, {"action", action}, {"label", label}};
        if (tracker != "ga_app") call["tracker"] = tracker;
        if (value) call["value"] = *value;
        calls.push_back(std::move(call));
    }
    void scene(const std::string& name, const std::string& tracker = "ga_app") override {
        nlohmann::json call = {{"op", "scene"}, {"name", name}};
        if (tracker != "ga_app") call["tracker"] = tracker;
        calls.push_back(std::move(call));
    }
    void setIgnore(bool ignore) override { calls.push_back({{"op", "setIgnore"}, {"ignore", ignore}}); }
    std::vector<nlohmann::json> calls;

  private:
    Logger& m_logger;
};

class StandInAds final : public AdsService {};

}  // namespace foundation
