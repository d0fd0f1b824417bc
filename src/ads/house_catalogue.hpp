// The house-ad catalogue (house.json) as the provider uses it: the maker's apps with their
// creatives, the shared graphics and the store link parts, read from outside input into plain
// values. Reading never throws and never half-succeeds.
//
// How it fails: text that is not JSON, too big, nested too deep, or that lacks (or mistypes) a
// piece the whole catalogue needs (general, graphics with a plain install_market, links with a
// text base) gives no catalogue and one reason. An app that is broken on its own (not an
// object, Package not its key, Ranking not a number, no usable "1x1" creative) is passed over
// with one note; so is a further creative or a shared graphic whose name is not a plain file
// name, since every such name becomes a path in the local image folder. Further creatives of
// sizes beyond the first kMaxHouseSizes the catalogue names are dropped, with one note an app.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace ads {

// The catalogue lists the maker's few apps; this keeps a hostile one from asking for thousands
// of downloads while leaving plenty of room.
inline constexpr std::size_t kMaxHouseCatalogueBytes = std::size_t{1} << 20;
inline constexpr std::size_t kMaxHouseEntries = 256;
// Each size is a folder of its own in application support, kept across runs; the catalogue
// names a handful.
inline constexpr std::size_t kMaxHouseSizes = 16;

// The size every app has and the one the tiles show.
inline constexpr const char* kHouseTileSize = "1x1";

struct HouseCreative {
    std::string imageName;  // a plain file name
    std::string title;
    std::string text;
    std::optional<std::string> experiment;  // present, even empty, only when the catalogue has one
};

struct HouseApp {
    std::string package;
    std::string appleId;  // empty when the catalogue gives none
    double ranking = 0;
    bool isFocused = false;
    std::map<std::string, HouseCreative> creatives;  // by size name; always holds "1x1"
};

struct HouseCatalogue {
    std::optional<double> changed;  // the catalogue's version, when it gives one
    std::optional<std::string> creativesPath;
    std::optional<std::string> graphicsPath;
    std::map<std::string, HouseApp> apps;  // by package name
    // "1x1" first, then every further size the apps name, each once, in the order first met.
    std::vector<std::string> sizes;
    std::vector<std::pair<std::string, std::string>> graphics;  // graphic name, plain file name
    std::string installButton;                                  // the file name of the install_market graphic
    std::string linkBase;
    std::optional<std::string> linkSuffix;

    const HouseApp* find(const std::string& package) const;
};

struct HouseCatalogueRead {
    std::optional<HouseCatalogue> catalogue;
    std::string error;               // why there is no catalogue; empty for a missing file
    std::vector<std::string> notes;  // one line per app, creative or graphic passed over
};

// Decodes and checks one catalogue text.
HouseCatalogueRead parseHouseCatalogue(std::string_view text);

// The catalogue in the file: a missing file gives no catalogue and an empty error; a file that
// is not a regular file or is over the cap gives no catalogue and the reason.
HouseCatalogueRead readHouseCatalogueFile(const std::filesystem::path& path);

}  // namespace ads
