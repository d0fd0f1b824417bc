/*
 * Builds the analytics and StatHat modules and ties the measurement client to the engine, the HTTP
 * client, storage and the hidden web view. buildTelemetry makes both modules but gives Analytics
 * only a factory, through which makeGaClient builds the client for a collect URL. The callbacks
 * keep references to the context, the engine and the web view, so these must outlive the modules
 * built here.
 */
#include "app/telemetry_wiring.hpp"

#include <ctime>
#include <optional>

#include "foundation/config/settings.hpp"
#include "foundation/persistence/state.hpp"

namespace app {

namespace {

// Gives an empty string when the section is no object, the key is absent or its value is not text,
// so a number under "queryUrl" reads as unset. find is called on objects only.
std::string textSetting(const nlohmann::json& section, const char* key) {
    const auto it = section.is_object() ? section.find(key) : section.end();
    return section.is_object() && it != section.end() && it->is_string() ? it->get<std::string>()
                                                                         : std::string();
}

// The measurement client's hold on the hidden web view: the view reports to it while it lives.
// Our page hands the agent over after the URL's '#'; the client looks for it after
// "userAgent=", so a bare fragment is named that way on its way through.
class UserAgentView final : public telemetry::GaWebView {
  public:
    // The callback handed to the view owns onNavigation and does not touch this object; the token
    // from m_alive is what ties it to this object's life.
    UserAgentView(engine::WebView& view, const std::string& page,
                  std::function<void(const telemetry::GaNavigation&)> onNavigation) {
        view.load(
            page, m_alive.token(),
            [onNavigation = std::move(onNavigation)](const engine::WebViewNavigation& n) {
                std::string url = n.url;
                const size_t hash = url.find('#');
                // "page#Agent" goes on as "page#userAgent=Agent". A URL that already has the name,
                // or has no '#', is passed on unchanged.
                if (url.find("userAgent=") == std::string::npos && hash != std::string::npos)
                    url.insert(hash + 1, "userAgent=");
                // The view's error flag is all that is read here, so -1 stands for any failure,
                // and no code means the page loaded.
                onNavigation({.url = url, .errorCode = n.isError ? std::optional<int>(-1) : std::nullopt});
            });
    }

  private:
    engine::Lifetime m_alive;
};

// The device facts, content size among them, are read once as the client is made; a later resize
// does not update them.
std::unique_ptr<telemetry::GaClient> makeGaClient(const TelemetryWiring& w, const std::string& collectUrl) {
    engine::Engine& engine = w.ctx.engine;
    const auto& profile = w.ctx.device.profile;
    telemetry::GaDevice device{.model = profile.model,
                               .environment = profile.environment,
                               .appName = profile.appName,
                               .appVersion = profile.appVersion,
                               .language = profile.locale.language,
                               .pixelWidth = profile.pixels.width,
                               .pixelHeight = profile.pixels.height,
                               .contentWidth = engine.contentWidth(),
                               .contentHeight = engine.contentHeight()};
    telemetry::GaServices services{
        .engine = engine,
        .http = w.http,
        .storage = w.ctx.storage,
        .logger = w.ctx.logger,
        .print = w.print,
        .openWebView =
            [&view = w.webView](const std::string& page, telemetry::GaWebViewFrame,
                                std::function<void(const telemetry::GaNavigation&)> onNavigation) {
                // The requested frame is ignored. Each call loads its page into the one shared
                // view.
                return std::make_unique<UserAgentView>(view, page, std::move(onNavigation));
            },
        .hourOfDay =
            [&engine] {
                // The clock's wall time is cut to whole seconds and turned into the local hour, 0
                // to 23. A failed conversion gives 0, the same as midnight.
                const auto now = static_cast<std::time_t>(engine.clock().wallSeconds());
                std::tm local{};
                return localtime_r(&now, &local) ? local.tm_hour : 0;
            }};
    return std::make_unique<telemetry::GaClient>(std::move(services), std::move(device), collectUrl);
}

}  // namespace

void buildTelemetry(const TelemetryWiring& wiring, TelemetryServices& out) {
    foundation::AppContext& ctx = wiring.ctx;
    // The factory holds its own copy of wiring, because the parameter may be gone when it is
    // called; the copy still refers to the same context.
    out.analytics = std::make_unique<telemetry::Analytics>(
        ctx.logger, telemetry::AnalyticsDef{
                        .makeClient = [wiring](const std::string& url) { return makeGaClient(wiring, url); },
                        .defaultLabel =
                            [&ctx] {
                                // Looked up at each call, since the state may not exist yet when
                                // the modules are built; until it does, the label is the text
                                // "nil".
                                return ctx.state ? foundation::textOf(ctx.state->get("packageName"))
                                                 : std::string("nil");
                            },
                        .keepCalls = wiring.keepCalls});
    // The settings must be in the context by now: they are read here at once, unlike the state
    // above.
    const auto& stathat = ctx.settings->get("stathat");
    out.stathat = std::make_unique<telemetry::StatHat>(
        wiring.http,
        telemetry::StatHatDefaults{.base_url_query = textSetting(stathat, "queryUrl"),
                                   .base_url_request = textSetting(stathat, "exportUrl")},
        wiring.print);
}

}  // namespace app
