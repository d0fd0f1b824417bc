// What one house-ad tile is made of: the store link of an app and the record (NativeAdRecord)
// the screens draw a tile from. Pure functions of the catalogue and the platform.
//
// A record: image and button (paths in the application-support directory), title, text, link,
// creative ("1x1"), package, baseDir ("applicationSupport") and experiment when the creative
// has one. isFocused is the caller's to add: only the single tile's record carries it.
#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "ads/house_catalogue.hpp"

namespace ads {

// Where the sync keeps the images, relative to the application-support directory.
inline constexpr const char* kHouseCreativesFolder = "creatives";
inline constexpr const char* kHouseGraphicsFolder = "graphics";
inline constexpr const char* kHouseBaseDir = "applicationSupport";

// base + package (on "apple": its AppleID); on "google" with a suffix: suffix, the size,
// "_" + the experiment when it is not empty, "_FOCUSED" for the catalogue's focused app; on
// "apple" with a suffix: the suffix; elsewhere nothing more.
std::string houseStoreUrl(const HouseCatalogue& catalogue, const HouseApp& app, const std::string& size,
                          const std::string& platform);

// The tile record of the app's "1x1" creative; the app must come from the catalogue.
nlohmann::json houseRecord(const HouseCatalogue& catalogue, const HouseApp& app, const std::string& platform);

}  // namespace ads
