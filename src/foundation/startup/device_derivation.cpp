/*
 * Turns the device profile into flags, platform name and locale. The reported values are worked
 * out first; when they show a simulator, a second step overwrites the platform and store flags
 * with those of the Amazon store and leaves the rest as reported.
 */
#include "foundation/startup/device_derivation.hpp"

#include <string>

namespace foundation {

namespace {

bool has(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

// Reads flags that must already be set. The store is tested before the operating system, and the
// simulator last, so it names the platform only when nothing else matches.
nlohmann::json platformOf(const DeviceInfo& d) {
    if (d.oniOS) return "apple";
    if (d.onAmazon) return "amazon";
    if (d.onGoogle) return "google";
    if (d.onOSX) return "osx";
    if (d.onWin) return "win";
    if (d.onSimulator) return "simulator";
    return false;
}

}  // namespace

DeviceInfo reportedDeviceInfo(const engine::DeviceProfile& profile) {
    DeviceInfo d;
    d.profile = profile;
    d.onSimulator = profile.environment == "simulator";
    d.oniOS = profile.store == "apple";
    d.onAmazon = profile.store == "amazon";
    d.onGoogle = profile.store == "google";
    d.onAndroid = d.onAmazon || d.onGoogle;
    d.androidStore = d.onAndroid;
    d.onOSX = profile.platformName == "Mac OS X";
    d.onWin = profile.platformName == "Win";
    d.platform = platformOf(d);

    const std::string& arch = profile.architecture;
    d.oniPad = has(arch, "iPad");
    d.oniPhone4 = has(arch, "iPhone4");
    d.oniPhone5 = has(arch, "iPhone5");
    // Apple's hardware identifiers run ahead of the product names: iPhone6 is the 5s, while
    // iPhone7,2 is the 6 and iPhone7,1 the 6 Plus, so those two need the part after the comma.
    d.oniPhone5s = has(arch, "iPhone6");
    d.oniPhone6 = has(arch, "iPhone7,2");
    d.oniPhone6Plus = has(arch, "iPhone7,1");
    // The display size in inches is reported only by Android devices; elsewhere it reads as 0.
    const bool android = profile.platformName == "Android";
    const double wi = android ? profile.displayInches.width : 0;
    const double hi = android ? profile.displayInches.height : 0;
    // One side strictly over 5 inches is enough: 5.0 by 3.0 is no tablet, 5.1 by 3.0 is.
    d.onAndroidTablet = wi > 5 || hi > 5;
    d.onTablet = d.onAndroidTablet || d.oniPad;

    d.debugEnabled = d.onSimulator;
    if (d.debugEnabled) {
        d.localeLanguage = "sv";
        d.localeLanguageAndCountry = "sv-SE";
    } else {
        const auto& loc = profile.locale;
        d.localeLanguage = loc.language;
        // An empty part becomes "nil" in the joined form only: "en" without a country gives
        // "en-nil".
        d.localeLanguageAndCountry =
            (loc.language.empty() ? "nil" : loc.language) + "-" + (loc.country.empty() ? "nil" : loc.country);
    }
    return d;
}

DeviceInfo withSimulatedStore(DeviceInfo d, std::string_view store) {
    const bool google = store == "google", apple = store == "apple", amazon = store == "amazon";
    if (!google && !apple && !amazon) return d;
    d.platform = std::string(store);
    d.onAndroid = google || amazon;
    d.onGoogle = google;
    d.onAmazon = amazon;
    d.oniOS = apple;
    d.onSimulator = true;
    return d;
}

DeviceInfo deriveDeviceInfo(const engine::DeviceProfile& profile) {
    DeviceInfo d = reportedDeviceInfo(profile);
    return d.onSimulator ? withSimulatedStore(std::move(d), "amazon") : d;
}

}  // namespace foundation
