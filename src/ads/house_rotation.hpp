// The order in which the house ads take turns: the ranking table (every app not installed,
// highest Ranking first) and the rotation walk over it. Pure functions of the catalogue and of
// the remembered packages; the provider keeps the memory in the state store.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "ads/house_catalogue.hpp"

namespace ads {

struct HouseRank {
    std::string package;
    double ranking = 0;
    bool operator==(const HouseRank&) const = default;
};

using HouseRankings = std::vector<HouseRank>;

// Every app the installed test passes over is left out; equal rankings go by package name, so
// the order never depends on how the catalogue happened to list them.
HouseRankings rankHouseApps(const HouseCatalogue& catalogue,
                            const std::function<bool(const std::string& package)>& installed);

// The position (from 0) the walk starts at. thisRun: the package shown in this run; lastShown:
// the one shown last, kept across runs; either may be null or not a text (then unset). Within a
// run the same app comes back; a new run moves one on from the last one shown; a package that is
// no longer ranked counts as the first.
std::size_t rotationStart(const HouseRankings& rankings, const nlohmann::json& thisRun,
                          const nlohmann::json& lastShown);

// The first position from start, wrapping, whose app can be shown; nothing after one round.
std::optional<std::size_t> walkRotation(const HouseRankings& rankings, std::size_t start,
                                        const std::function<bool(const std::string& package)>& canShow);

// The rankings as a list of {package, ranking} objects, for the log.
nlohmann::json rankingsJson(const HouseRankings& rankings);

}  // namespace ads
