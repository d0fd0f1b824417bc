// Builds the telemetry layer for the app: the analytics facade, whose trackers send through the
// app's HTTP client and learn the user agent from its hidden web view, and the counter client,
// its endpoints from settings.json. Everything named here must outlive what it builds; the
// composition root keeps the HTTP client and the web view past the telemetry services.
#pragma once

#include <functional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/services.hpp"
#include "engine/native/web_view.hpp"
#include "engine/net/http_client.hpp"
#include "foundation/startup/app_context.hpp"

namespace app {

struct TelemetryWiring {
    foundation::AppContext& ctx;  // the engine, storage, device, settings; the state store once made
    engine::HttpClient& http;
    engine::WebView& webView;
    std::function<void(const std::string&)> print;
    // Keep every analytics call (--analytics-log).
    bool keepCalls = false;
};

void buildTelemetry(const TelemetryWiring& wiring, TelemetryServices& out);

}  // namespace app
