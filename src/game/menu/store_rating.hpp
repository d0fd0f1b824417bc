// The store's own rating popup, which the rate flow opens on the Apple store instead of a link.
// The device's native services offer no such popup, so the game names what it needs here; the
// desktop and headless runs have no store and use the stand-in, which logs the request once on
// channel "menu_scene" and keeps it, so runs and tests can see what a device would have shown.
#pragma once

#include <vector>

#include "foundation/log/logger.hpp"
#include "game/menu/rate_flow.hpp"

namespace game::menu {

class StoreRating {
  public:
    virtual ~StoreRating() = default;
    virtual void showRatingPopup(const RatingPopupRequest& request) = 0;
};

class StandInStoreRating final : public StoreRating {
  public:
    explicit StandInStoreRating(foundation::Logger& logger) : m_logger(logger) {}
    void showRatingPopup(const RatingPopupRequest& request) override {
        m_logger.log(kChannel, "no store here: the store's rating popup for app id \"" + request.iOSAppId +
                                   "\" is not shown");
        shown.push_back(request);
    }
    std::vector<RatingPopupRequest> shown;

  private:
    foundation::Logger& m_logger;
};

}  // namespace game::menu
