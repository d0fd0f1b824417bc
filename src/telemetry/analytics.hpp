// The analytics facade (`analytics`): at start-up it builds one measurement client per
// configured tracker ("ga_app", then "ga_crosspromo", from the settings' analytics section)
// and, when configured, starts the Flurry stand-in; afterwards the screens report only
// through event() and scene(), and the ad providers silence the period-of-use hits with
// setIgnore(). An event goes to every client once the tracker it names is active; a screen
// view goes to the named tracker only; a missing label becomes the app's package name.
//
// The facade owns its clients and the Flurry stand-in for the whole run. A tracker whose
// configuration is bad or incomplete is logged and skipped, and start-up goes on; calls for
// trackers that were not built send nothing. When asked to keep them, every event and screen
// view is recorded first, as one JSON object, whatever the facade does with it next (the
// record grows with every call: it is kept only for --analytics-log and for tests).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/log/logger.hpp"
#include "foundation/startup/services.hpp"
#include "telemetry/flurry.hpp"
#include "telemetry/ga_client.hpp"

namespace telemetry {

struct AnalyticsDef {
    // A fresh client for one tracker, sending to the collect URL.
    std::function<std::unique_ptr<GaClient>(const std::string& collectUrl)> makeClient;
    // The text form of the run-only state key "packageName".
    std::function<std::string()> defaultLabel;
    // Records every event and screen view as it was called (--analytics-log).
    bool keepCalls = false;
};

class Analytics final : public foundation::AnalyticsService {
  public:
    static constexpr const char* kTrackers[] = {"ga_app", "ga_crosspromo"};

    Analytics(foundation::Logger& logger, AnalyticsDef def);
    ~Analytics() override;

    // Start-up's call: no automatic screen views.
    void init(const nlohmann::json& config, const std::string& uuid,
              const std::string& packageName) override {
        init(config, uuid, packageName, false);
    }
    // autoScreenViews: every client built sends screen views of its own (enableAutoScreenViews).
    void init(const nlohmann::json& config, const std::string& uuid, const std::string& packageName,
              bool autoScreenViews);
    void event(const std::string& category, const std::string& action, const nlohmann::json& label = nullptr,
               const std::string& tracker = "ga_app", std::optional<double> value = std::nullopt) override;
    void scene(const std::string& name, const std::string& tracker = "ga_app") override;
    // A non-fatal exception hit from every client, when the tracker is active.
    void error(const std::string& description, const std::string& tracker = "ga_app");
    void setIgnore(bool ignore) override;
    // Timing and social reports are not sent from here: whatever they are given is let go.
    template <class... Args>
    void time(Args&&...) {}
    template <class... Args>
    void social(Args&&...) {}

    const nlohmann::json& configuration() const { return m_configuration; }
    // The started providers in start order: "ga_app", "ga_crosspromo", then "flurry".
    const std::vector<std::string>& providers() const { return m_providers; }
    // A tracker's client; null when it was not built.
    GaClient* client(const std::string& tracker) const;
    Flurry& flurry() { return m_flurry; }
    // The calls recorded so far: {"call": "event", category, action, label, tracker, value} and
    // {"call": "scene", name, tracker}; empty unless asked to keep them.
    const std::vector<nlohmann::json>& calls() const { return m_calls; }

  private:
    bool isGaProvider(const std::string& tracker) const;
    void buildTracker(const std::string& name, const nlohmann::json& entry, const std::string& collectUrl,
                      const std::string& uuid, const std::string& packageName, bool autoScreenViews);
    void broadcast(const std::string& category, const std::string& action, const nlohmann::json& label,
                   std::optional<double> value, const std::string& eventType);
    void logToFlurry(const std::string& category, const std::string& action, const nlohmann::json& label);
    std::string defaultLabel() const;
    void record(nlohmann::json call);

    foundation::Logger& m_logger;
    AnalyticsDef m_def;
    nlohmann::json m_configuration;
    std::vector<std::pair<std::string, std::unique_ptr<GaClient>>> m_clients;
    std::vector<std::string> m_providers;
    Flurry m_flurry;
    std::vector<nlohmann::json> m_calls;
};

}  // namespace telemetry
