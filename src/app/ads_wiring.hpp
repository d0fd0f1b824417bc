// Builds the ad layer for the app: the ad manager from settings.json's adConfiguration
// section, with its providers on the app's HTTP client (the house provider downloads its
// catalogue through it at once). The context and the HTTP client must outlive the manager;
// the composition root keeps the client past the ad services. Nothing fails: a section without
// providers for the platform gives a manager that finds nothing.
#pragma once

#include <memory>

#include <nlohmann/json_fwd.hpp>

#include "ads/ads_manager.hpp"
#include "engine/net/http_client.hpp"
#include "foundation/startup/app_context.hpp"

namespace app {

struct AdsWiring {
    foundation::AppContext& ctx;  // the engine, device, screen, fonts and the state store once made
    engine::HttpClient& http;
};

std::unique_ptr<ads::AdsManager> buildAdsManager(const AdsWiring& wiring,
                                                 const nlohmann::json& adConfiguration);

}  // namespace app
