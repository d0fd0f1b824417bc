/*
 * Builds the store link for an app and the JSON record of its tile from catalogue values alone.
 * houseRecord calls houseStoreUrl with the tile size, so a tile's link and its creative field
 * agree on the size.
 */
#include "ads/house_record.hpp"

#include <nlohmann/json.hpp>

namespace ads {

std::string houseStoreUrl(const HouseCatalogue& catalogue, const HouseApp& app, const std::string& size,
                          const std::string& platform) {
    std::string url = catalogue.linkBase + (platform == "apple" ? app.appleId : app.package);
    if (!catalogue.linkSuffix) return url;
    if (platform == "google") {
        // With suffix "&c=", size "1x1", experiment "b" and a focused app, the link ends in
        // "&c=1x1_b_FOCUSED". A size the app has no creative for still appears, without an
        // experiment.
        url += *catalogue.linkSuffix + size;
        const auto creative = app.creatives.find(size);
        if (creative != app.creatives.end() && creative->second.experiment &&
            !creative->second.experiment->empty())
            url += "_" + *creative->second.experiment;
        if (app.isFocused) url += "_FOCUSED";
    } else if (platform == "apple") {
        url += *catalogue.linkSuffix;
    }
    return url;
}

nlohmann::json houseRecord(const HouseCatalogue& catalogue, const HouseApp& app,
                           const std::string& platform) {
    // at throws when the app has no "1x1" creative, so an app built by hand needs one too.
    const HouseCreative& creative = app.creatives.at(kHouseTileSize);
    const std::string folder = std::string(kHouseCreativesFolder) + "/";
    nlohmann::json record = {
        {"image", folder + kHouseTileSize + "/" + creative.imageName},
        {"title", creative.title},
        {"text", creative.text},
        {"button", folder + kHouseGraphicsFolder + "/" + catalogue.installButton},
        {"link", houseStoreUrl(catalogue, app, kHouseTileSize, platform)},
        {"creative", kHouseTileSize},
        {"package", app.package},
        {"baseDir", kHouseBaseDir},
    };
    // An experiment that is present but empty is still written here, although the link leaves it
    // out.
    if (creative.experiment) record["experiment"] = *creative.experiment;
    return record;
}

}  // namespace ads
