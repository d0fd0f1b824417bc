/*
 * Gives the base's default operations one shared refusal: log, then false.
 */
#include "ads/ads_base.hpp"

namespace ads {

bool AdsBase::unsupported(const char* text) {
    m_logger.debug("AdsBase", text);
    return false;
}

}  // namespace ads
