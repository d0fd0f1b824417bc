// The game's own Measurement Protocol client (`ga`): one instance per tracker. It builds the
// default parameters once, sends event, timing, social, exception and screen-view hits as
// form-encoded POSTs to the collect endpoint, reports the start and end of each period of use
// from the system events, waits on Apple devices until it has learned the browser user agent,
// and keeps undelivered hits in its GaQueue, resending one after each later delivery.
//
// Each request carries its payload id in the URL fragment ("#payloadIDpid7"), which never goes
// on the wire and comes back in the completion. Completions and web-view navigations are
// guarded by the client's lifetime, and its system listener goes with it, so nothing reaches a
// client that is gone. Failures: init() refuses a bad configuration with its message and the
// client stays uninitialised; an uninitialised or disabled client drops its hits with a debug
// line. Debug lines print only while the debug option is on.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/lifetime.hpp"
#include "engine/core/listener_list.hpp"
#include "engine/net/http_client.hpp"
#include "foundation/log/logger.hpp"
#include "telemetry/ga_params.hpp"
#include "telemetry/ga_queue.hpp"
#include "telemetry/ga_web_view.hpp"

namespace engine {
class Engine;
class Storage;
struct SystemEvent;
}  // namespace engine

namespace telemetry {

// What the client reads of the device, once, when it is made.
struct GaDevice {
    std::string model;        // a model beginning with "iP" is an Apple device
    std::string environment;  // "simulator" or "device"
    std::string appName, appVersion;
    std::string language;  // the locale's language preference
    int pixelWidth = 0, pixelHeight = 0;
    double contentWidth = 0, contentHeight = 0;
};

struct GaServices {
    engine::Engine& engine;  // frame clock and system events
    engine::HttpClient& http;
    const engine::Storage& storage;  // the user-agent page in the resource folder
    foundation::Logger& logger;
    std::function<void(const std::string&)> print;  // the console, for debug lines
    GaWebViewOpener openWebView;                    // may be empty where no Apple device runs
    std::function<int()> hourOfDay;                 // the local hour, 0 to 23
};

class GaClient {
  public:
    static constexpr const char* kUserAgentPage = "lib/analytics/ua.html";

    GaClient(GaServices services, GaDevice device, std::string collectUrl);
    ~GaClient();
    GaClient(const GaClient&) = delete;
    GaClient& operator=(const GaClient&) = delete;

    // Options: testTrackingID (required), productionTrackingID, isLive (true or false),
    // debug, protocolVersion, clientID, userID, appName, appID, appVersion,
    // additionalDefaultParams, sessionParams. The message when refused; nothing changes then.
    [[nodiscard]] std::optional<std::string> init(const nlohmann::json& options);

    // The hit operations; extra (a table) is merged over the hit's own parameters.
    void event(const GaParams& category, const GaParams& action, const GaParams& label = nullptr,
               const GaParams& value = nullptr, const GaParams& extra = nullptr);
    void time(const GaParams& duration, const GaParams& category, const GaParams& variable,
              const GaParams& label = nullptr, const GaParams& extra = nullptr);
    void social(const GaParams& network, const GaParams& target, const GaParams& action,
                const GaParams& extra = nullptr);
    void error(const GaParams& description, const GaParams& fatal, const GaParams& extra = nullptr);
    // The name becomes the current screen name, sent as cd with every later hit.
    void enterScene(const GaParams& name, const GaParams& extra = nullptr);

    // While set, the period-of-use hits are not sent (a full-screen ad is up).
    void setIgnore(bool ignore) { m_ignore = ignore; }
    // When set, every hit is dropped.
    bool disabled = false;
    // Set by the facade: "ga" marks a client that hears the facade's events.
    std::string customType;

    // Screen views nobody asks for, for a scene layer that reports what it shows. Once enabled,
    // each scene entered sends one, named by its analyticsName, else by the overlay being
    // shown, else by the current scene's name, each after its last "."; an overlay that ends
    // sends again the screen that was current when it opened. Before, the reports do nothing.
    void enableAutoScreenViews() { m_autoScreenViews = true; }
    bool autoScreenViews() const { return m_autoScreenViews; }
    void sceneEntered(const std::string& analyticsName, const std::string& currentScene);
    void overlayOpening(const std::string& overlayName);
    void overlayEnded();

    bool initialised() const { return m_defaults.has_value(); }
    const GaParams& defaultParams() const { return m_defaultParams; }
    bool isAppleDevice() const { return m_apple; }
    const std::optional<std::string>& userAgent() const { return m_userAgent; }
    const GaQueue& queue() const { return m_queue; }

  private:
    void send(GaParams params, std::optional<uint64_t> resendOf = std::nullopt);
    void onAnswer(const engine::HttpResponse& response);
    void queueStep();
    void startUserAgentProbe();
    void onNavigation(const GaNavigation& navigation);
    void onSystemEvent(const engine::SystemEvent& e);
    void hit(const char* type, GaParams own, const GaParams& extra);
    void debug(const GaParams& value, const std::string& label = {}) const;
    void logEvicted(const std::vector<uint64_t>& ids) const;
    double now() const;

    GaServices m_services;
    GaDevice m_device;
    std::string m_collectUrl;
    bool m_apple = false;

    std::optional<std::string> m_defaults;  // encoded; absent until init
    GaParams m_defaultParams;
    GaParams m_sessionParams;
    GaParams m_screen;  // the current screen name, null before the first
    bool m_ignore = false;
    bool m_debug = false;
    bool m_autoScreenViews = false;
    std::string m_overlay;     // the overlay being shown, empty when none
    GaParams m_beforeOverlay;  // the screen name current when it opened
    uint64_t m_lastPayload = 0;
    std::optional<double> m_periodStart;

    // Without the user-agent page an Apple device sends its hits without a user agent.
    bool m_waitForUserAgent = false;
    std::optional<std::string> m_userAgent;
    std::unique_ptr<GaWebView> m_webView;

    GaQueue m_queue;
    engine::Lifetime m_lifetime;
    engine::Subscription m_systemListener;
};

}  // namespace telemetry
