/*
 * Ranks the apps that are not installed, picks where the rotation starts and walks the ranking
 * once from there until an app can be shown. Positions are indexes into one ranking, so
 * rotationStart and walkRotation must be given the same one.
 */
#include "ads/house_rotation.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace ads {

namespace {

// A value that is not a string gives nothing, just like a package that is not ranked.
std::optional<std::size_t> positionOf(const HouseRankings& rankings, const nlohmann::json& package) {
    if (!package.is_string()) return std::nullopt;
    for (std::size_t i = 0; i < rankings.size(); ++i)
        if (rankings[i].package == package.get_ref<const std::string&>()) return i;
    return std::nullopt;
}

}  // namespace

HouseRankings rankHouseApps(const HouseCatalogue& catalogue,
                            const std::function<bool(const std::string& package)>& installed) {
    HouseRankings out;
    for (const auto& [package, app] : catalogue.apps)
        if (!installed(package)) out.push_back({package, app.ranking});
    // Package names are unique map keys, so the tie-break leaves no two entries equal and
    // std::sort, which is not stable, still gives one fixed order.
    std::sort(out.begin(), out.end(), [](const HouseRank& a, const HouseRank& b) {
        if (a.ranking != b.ranking) return a.ranking > b.ranking;
        return a.package < b.package;
    });
    return out;
}

std::size_t rotationStart(const HouseRankings& rankings, const nlohmann::json& thisRun,
                          const nlohmann::json& lastShown) {
    // Also keeps an empty ranking away from the modulo below, which would divide by zero.
    if (rankings.size() <= 1) return 0;
    if (thisRun.is_string()) return positionOf(rankings, thisRun).value_or(0);
    if (lastShown.is_string()) {
        // An app no longer ranked counts as the first, so the walk goes on with the second.
        const std::size_t last = positionOf(rankings, lastShown).value_or(0);
        // With three apps and the last one shown at 2, (2 + 1) % 3 starts again at 0.
        return (last + 1) % rankings.size();
    }
    return 0;
}

std::optional<std::size_t> walkRotation(const HouseRankings& rankings, std::size_t start,
                                        const std::function<bool(const std::string& package)>& canShow) {
    // Counting steps bounds the walk to one round: from 2 of three it tries 2, 0, 1. An empty
    // ranking never enters the loop.
    for (std::size_t step = 0; step < rankings.size(); ++step) {
        const std::size_t at = (start + step) % rankings.size();
        if (canShow(rankings[at].package)) return at;
    }
    return std::nullopt;
}

nlohmann::json rankingsJson(const HouseRankings& rankings) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& r : rankings) out.push_back({{"package", r.package}, {"ranking", r.ranking}});
    return out;
}

}  // namespace ads
