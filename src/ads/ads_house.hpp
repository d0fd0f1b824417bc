// The house-ad provider: advertises the maker's other apps from the downloaded catalogue, as
// the records the screens draw their tiles from. Built by the ad manager under the tag "HOUSE".
#pragma once

#include "ads/ads_base.hpp"

namespace ads {

class AdsHouse final : public AdsBase {
  public:
    AdsHouse(const nlohmann::json& params, const ProviderCallbacks& callbacks, ProviderEnv& env);
    ~AdsHouse() override;

  private:
    ProviderEnv& m_env;
};

}  // namespace ads
