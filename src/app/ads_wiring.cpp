#include "app/ads_wiring.hpp"

namespace app {

// Start-up gives no callbacks, and nothing in the app records consent, so only the house
// provider starts.
std::unique_ptr<ads::AdsManager> buildAdsManager(const AdsWiring& wiring,
                                                 const nlohmann::json& adConfiguration) {
    auto manager = std::make_unique<ads::AdsManager>(wiring.ctx, wiring.http);
    manager->init(adConfiguration);
    return manager;
}

}  // namespace app
