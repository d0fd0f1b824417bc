// What the device reports about itself: run environment, target store, platform name,
// architecture, model, ids, display size in inches and pixels, locale, user agent, the other apps
// installed. The desktop is the simulator unless a profile poses as a phone or tablet (a
// built-in name or a JSON file).
// A profile is a plain value. Loading never throws: on failure it answers nullopt and, when
// asked, an error text naming the offending field; no half-filled profile escapes. A field it
// does not know (a typo such as "pixles") is ignored with a warning naming it, so that an
// older build still runs a newer profile.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {

// What a screen can be. The output surface never grows past it, whatever a profile, a window
// or a resize asks for: beyond it there is no device to pose as, only memory to run out of.
struct OutputBounds {
    static constexpr int kMaxSide = 8192;
    static constexpr std::int64_t kMaxPixels = 40'000'000;

    static bool fits(std::int64_t width, std::int64_t height) {
        return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide &&
               width * height <= kMaxPixels;
    }
    // "8192 pixels a side and 40 megapixels", for the lines that refuse a size.
    static std::string describe();
    struct Size {
        int width = 0;
        int height = 0;
    };
    // width by height scaled down, ratio kept as near as whole pixels allow, until it fits;
    // each side at least 1.
    static Size fit(std::int64_t width, std::int64_t height);
};

struct DeviceProfile {
    struct Inches {
        double width = 0;
        double height = 0;
        bool operator==(const Inches&) const = default;
    };
    struct Pixels {
        int width = 0;
        int height = 0;
        bool operator==(const Pixels&) const = default;
    };
    struct Locale {
        std::string language;
        std::string country;     // may be empty: the device does not say
        std::string identifier;  // "sv_SE"
        bool operator==(const Locale&) const = default;
    };

    std::string environment;   // "simulator" or "device"
    std::string store;         // "apple", "google", "amazon" or "none"
    std::string platformName;  // "Android", "iPhone OS", "Mac OS X", "Win", "Linux"
    std::string architecture;  // "iPhone10,4", "iPad7,5", "arm64-v8a", "x86_64"
    std::string model;
    std::string deviceId;
    std::string appName;
    std::string appVersion;
    Inches displayInches;  // upright, like pixels
    Pixels pixels;         // the upright display: width < height on phones
    Locale locale;
    bool highPrecisionShaders = true;
    // What the device's web view says it is (navigator.userAgent); the hidden web view reports it.
    std::string userAgent;
    // The package names of the other apps on the device, as the native services report them;
    // none unless a profile lists them.
    std::vector<std::string> installedApps;

    // "simulator", "iphone", "ipad", "google-phone", "google-tablet", "amazon-tablet".
    static std::optional<DeviceProfile> builtIn(std::string_view name);
    static std::vector<std::string_view> builtInNames();

    // Every field is optional; a missing one keeps the simulator's value. A locale that names
    // a language or country but no identifier gets "language_country". Pixels beyond
    // OutputBounds are refused. warnings, when given, receives a line per unknown field.
    static std::optional<DeviceProfile> fromJson(const nlohmann::json& json, std::string* error,
                                                 std::vector<std::string>* warnings = nullptr);

    // A built-in name, else the path of a JSON file holding a profile: a regular file of at
    // most a JSON file's cap (a folder, a pipe or a device is refused, naming it).
    [[nodiscard]] static std::optional<DeviceProfile> load(std::string_view nameOrFile, std::string* error,
                                                           std::vector<std::string>* warnings = nullptr);

    nlohmann::json toJson() const;

    bool operator==(const DeviceProfile&) const = default;
};

}  // namespace engine
