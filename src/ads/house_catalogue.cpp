/*
 * Turns the text of house.json into checked plain values, layer by layer: the size and the
 * decoding first, then the catalogue-wide parts, then each app, then each creative. Every layer
 * returns a reason that is empty on success, and the layer above decides what a failure costs: the
 * whole catalogue, one app, or one creative with a note. Values are filled in as they are read, so
 * an output that came with a reason may be half filled and must be thrown away, as the callers
 * here do.
 */
#include "ads/house_catalogue.hpp"

#include <algorithm>
#include <cmath>

#include "engine/storage/file_reader.hpp"
#include "engine/storage/json_reader.hpp"
#include "foundation/persistence/file_helper.hpp"

namespace ads {

namespace {

using nlohmann::json;

// A catalogue text quoted for a log line: escapes keep a NUL or a line break from hiding what
// the name really was.
std::string asLogged(const std::string& text) {
    return json(text).dump();
}

// A null value counts as missing. The pointer leads into the object passed in, so it is good only
// while that object lives unchanged.
const json* member(const json& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

// An optional text: missing or null keeps out empty; anything but a text is an error.
bool optionalText(const json& object, const char* key, std::optional<std::string>& out) {
    const json* value = member(object, key);
    if (!value) return true;
    if (!value->is_string()) return false;
    out = value->get<std::string>();
    return true;
}

// Why the creative cannot be used, or empty.
std::string readCreative(const json& value, HouseCreative& out) {
    if (!value.is_object()) return "is not an object";
    const json* image = member(value, "ImageName");
    if (!image || !image->is_string()) return "has no ImageName text";
    out.imageName = image->get<std::string>();
    if (!foundation::FileHelper::isPlainName(out.imageName))
        return "names the image " + asLogged(out.imageName) + ", which is not a plain file name";
    // Title and text pass through optionals because their fields are plain strings, where missing
    // and empty become the same. The experiment stays optional, so the two remain distinct.
    std::optional<std::string> title, text;
    if (!optionalText(value, "CreativeTitle", title)) return "has a CreativeTitle that is not a text";
    if (!optionalText(value, "CreativeText", text)) return "has a CreativeText that is not a text";
    if (!optionalText(value, "Experiment", out.experiment)) return "has an Experiment that is not a text";
    out.title = title.value_or("");
    out.text = text.value_or("");
    return {};
}

// Why the app is passed over, or empty. Further creatives that cannot be used are dropped with
// a note each; the app keeps the rest.
std::string readApp(const std::string& key, const json& value, HouseApp& out,
                    std::vector<std::string>& notes) {
    if (!value.is_object()) return "is not an object";
    const json* package = member(value, "Package");
    // This equality lets the map key, the package field and the names in the log lines be used for
    // one another.
    if (!package || !package->is_string() || package->get<std::string>() != key)
        return "has no Package equal to its key";
    out.package = key;
    const json* ranking = member(value, "Ranking");
    if (!ranking || !ranking->is_number()) return "has no Ranking number";
    out.ranking = ranking->get<double>();
    // A whole number is kept as its digits, so 12345 and "12345" both end up as the text 12345. A
    // fraction or a boolean rejects the app.
    if (const json* apple = member(value, "AppleID")) {
        if (apple->is_string())
            out.appleId = apple->get<std::string>();
        else if (apple->is_number_integer())
            out.appleId = apple->dump();
        else
            return "has an AppleID that is neither a text nor a whole number";
    }
    // Only a JSON true focuses the app. A missing key gives null, and null, 1 and "true" all
    // compare unequal to true without throwing.
    out.isFocused = value.value("isFocused", json()) == true;
    const json* creatives = member(value, "creatives");
    if (!creatives || !creatives->is_object()) return "has no creatives object";
    const json* tile = member(*creatives, kHouseTileSize);
    if (!tile) return std::string("has no ") + kHouseTileSize + " creative";
    // The tile creative is read ahead of the others because its failure rejects the app, while a
    // failure in the loop below costs just that creative. The loop then skips this size so it is
    // not read twice.
    HouseCreative main;
    if (auto why = readCreative(*tile, main); !why.empty())
        return std::string("skipped: its ") + kHouseTileSize + " creative " + why;
    out.creatives[kHouseTileSize] = std::move(main);
    for (const auto& [size, creative] : creatives->items()) {
        if (size == kHouseTileSize) continue;
        // Each size is a folder beside the shared graphics' one.
        if (!foundation::FileHelper::isPlainName(size) || size == "graphics") {
            notes.push_back("house ad " + asLogged(key) + ": the creative size " + asLogged(size) +
                            " is not a plain folder name; skipped");
            continue;
        }
        // A fresh creative for each size: one that fails halfway is dropped here without leaving
        // fields behind for the next.
        HouseCreative c;
        if (auto why = readCreative(creative, c); !why.empty()) {
            notes.push_back("house ad " + asLogged(key) + ": the creative " + asLogged(size) + " " + why +
                            "; skipped");
            continue;
        }
        out.creatives[size] = std::move(c);
    }
    return {};
}

// Fills the catalogue-wide parts; the reason when one is missing or mistyped.
std::string readCatalogue(const json& root, HouseCatalogue& out, std::vector<std::string>& notes) {
    if (!root.is_object()) return "house.json is not a JSON object";
    const json* general = member(root, "general");
    if (!general || !general->is_object()) return "house.json has no general object";
    if (const json* changed = member(*general, "Changed")) {
        if (!changed->is_number()) return "general.Changed is not a number";
        out.changed = changed->get<double>();
    }
    if (!optionalText(*general, "creatives_path", out.creativesPath))
        return "general.creatives_path is not a text";
    if (!optionalText(*general, "graphics_path", out.graphicsPath))
        return "general.graphics_path is not a text";

    const json* graphics = member(root, "graphics");
    if (!graphics || !graphics->is_object()) return "house.json has no graphics object";
    // The count is checked before any entry is read: 256 graphics are accepted, 257 refuse the
    // whole catalogue.
    if (graphics->size() > kMaxHouseEntries)
        return "house.json lists " + std::to_string(graphics->size()) + " graphics, more than " +
               std::to_string(kMaxHouseEntries);
    // This one graphic is required, so a bad name here ends the reading, where other graphics are
    // merely skipped. It is also met again in the loop below, which puts it in the list of
    // graphics to fetch.
    const json* install = member(*graphics, "install_market");
    if (!install || !install->is_string() ||
        !foundation::FileHelper::isPlainName(install->get<std::string>()))
        return "graphics.install_market is not a plain file name";
    out.installButton = install->get<std::string>();
    for (const auto& [name, file] : graphics->items()) {
        if (!file.is_string() || !foundation::FileHelper::isPlainName(file.get<std::string>())) {
            notes.push_back("house ad graphic " + asLogged(name) + " is not a plain file name; skipped");
            continue;
        }
        out.graphics.emplace_back(name, file.get<std::string>());
    }

    const json* links = member(root, "links");
    if (!links || !links->is_object()) return "house.json has no links object";
    const json* base = member(*links, "base");
    if (!base || !base->is_string()) return "links.base is not a text";
    out.linkBase = base->get<std::string>();
    if (!optionalText(*links, "suffix", out.linkSuffix)) return "links.suffix is not a text";

    // Missing or null apps still give a valid catalogue with no apps; any other kind that is not
    // an object refuses it.
    const json* apps = member(root, "apps");
    if (apps && !apps->is_object()) return "apps is not an object";
    if (apps && apps->size() > kMaxHouseEntries)
        return "house.json lists " + std::to_string(apps->size()) + " apps, more than " +
               std::to_string(kMaxHouseEntries);
    // Set before the early return, so that "1x1" comes first in the list even in a catalogue
    // without apps. It also means the trimming below never removes an app's tile creative.
    out.sizes = {kHouseTileSize};
    if (!apps) return {};
    for (const auto& [key, value] : apps->items()) {
        HouseApp app;
        if (auto why = readApp(key, value, app, notes); !why.empty()) {
            notes.push_back("house ad " + asLogged(key) + " " + why + "; passed over");
            continue;
        }
        // The size limit is shared by the whole catalogue, not counted for each app. With "1x1"
        // and 15 further sizes listed, an app that brings a 17th size loses that creative, but
        // keeps those of sizes already listed. Apps come in key order and their creatives in size
        // order, so the same catalogue always loses the same ones.
        std::size_t dropped = 0;
        for (auto it = app.creatives.begin(); it != app.creatives.end();) {
            if (std::find(out.sizes.begin(), out.sizes.end(), it->first) != out.sizes.end()) {
                ++it;
            } else if (out.sizes.size() < kMaxHouseSizes) {
                out.sizes.push_back(it->first);
                ++it;
            } else {
                it = app.creatives.erase(it);
                ++dropped;
            }
        }
        if (dropped)
            notes.push_back("house ad " + asLogged(key) + ": " + std::to_string(dropped) +
                            " creatives of sizes beyond the first " + std::to_string(kMaxHouseSizes) +
                            " skipped");
        out.apps.emplace(key, std::move(app));
    }
    return {};
}

}  // namespace

// The pointer leads into the apps map, so it must not be kept beyond the catalogue or past the
// removal of that app.
const HouseApp* HouseCatalogue::find(const std::string& package) const {
    const auto it = apps.find(package);
    return it == apps.end() ? nullptr : &it->second;
}

HouseCatalogueRead parseHouseCatalogue(std::string_view text) {
    HouseCatalogueRead read;
    // Checked before decoding, so an oversized text costs no parsing. Exactly 1048576 bytes still
    // pass.
    if (text.size() > kMaxHouseCatalogueBytes) {
        read.error = "house.json is " + std::to_string(text.size()) + " bytes, over the cap of " +
                     std::to_string(kMaxHouseCatalogueBytes);
        return read;
    }
    std::string why;
    auto root = engine::parseJson(text, &why);
    if (!root) {
        read.error = "house.json does not decode: " + why;
        return read;
    }
    // Filled as a local and handed over only when no reason came back, so the caller sees a
    // complete catalogue or none. On failure the notes are cleared too, leaving the single reason.
    HouseCatalogue catalogue;
    read.error = readCatalogue(*root, catalogue, read.notes);
    if (read.error.empty())
        read.catalogue = std::move(catalogue);
    else
        read.notes.clear();
    return read;
}

HouseCatalogueRead readHouseCatalogueFile(const std::filesystem::path& path) {
    HouseCatalogueRead read;
    std::string why;
    auto text = engine::readRegularFile(path, kMaxHouseCatalogueBytes, &why);
    if (!text) {
        // The reader's reason is passed on unchanged, even when empty, because an empty error
        // without a catalogue is how a missing file is told from an unusable one.
        read.error = why;
        return read;
    }
    return parseHouseCatalogue(*text);
}

}  // namespace ads
