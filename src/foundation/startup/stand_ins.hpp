// Minimal modules for the services of the layers above the foundation that the app does not
// have yet (ads, popups): they accept start-up's calls and remember what they were asked, so
// runs and tests can see start-up's traffic.
#pragma once

#include <string>
#include <vector>

#include "foundation/startup/services.hpp"

namespace foundation {

class StandInAds final : public AdsService {};

class StandInPopups final : public PopupService {
  public:
    void registerPopup(const std::string& name, const std::string& folder) override {
        registered.push_back(folder + "/" + name);
    }
    std::vector<std::string> registered;
};

}  // namespace foundation
