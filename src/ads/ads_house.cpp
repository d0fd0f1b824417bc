#include "ads/ads_house.hpp"

namespace ads {

AdsHouse::AdsHouse(const nlohmann::json& params, const ProviderCallbacks& callbacks, ProviderEnv& env)
    : AdsBase("HOUSE", env.ctx.logger), m_env(env) {
    (void)params;
    (void)callbacks;
}

AdsHouse::~AdsHouse() = default;

}  // namespace ads
