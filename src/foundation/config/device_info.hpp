// What the app knows of the device it runs on: the profile as the device reported it and the
// platform, device and locale flags start-up derives from it once (startup/device_derivation).
// A plain value that nothing changes after the derivation; every module that needs a flag reads
// it from here, so no two readings of the device can disagree.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "engine/native/device_profile.hpp"

namespace foundation {

struct DeviceInfo {
    engine::DeviceProfile profile;

    // Platform flags, as start-up leaves them: the simulator poses as the Amazon store.
    bool onSimulator = false, oniOS = false, onAmazon = false, onGoogle = false, onAndroid = false;
    bool onOSX = false, onWin = false;
    // "apple", "amazon", "google", "osx", "win", "simulator", or false when none applies.
    nlohmann::json platform = false;
    // The device's own store is an Android one: the immersive switch at load follows this, not
    // the store the simulator poses as.
    bool androidStore = false;

    bool oniPad = false, oniPhone4 = false, oniPhone5 = false, oniPhone5s = false, oniPhone6 = false;
    bool oniPhone6Plus = false, onAndroidTablet = false, onTablet = false;
    bool debugEnabled = false;

    // The locale start-up begins with ("sv" / "sv-SE" in debug runs). The language is empty
    // when the device reports none; the "language-country" text reads a missing part as "nil".
    std::string localeLanguage, localeLanguageAndCountry;

    // platform as text: "false" when none applies.
    std::string platformText() const {
        return platform.is_string() ? platform.get<std::string>() : std::string("false");
    }
};

// The language globals: they start as the device's and the sound and translation modules may
// turn them to English. Owned by the context; those two modules write it, the speech modules
// read it.
struct Locale {
    std::string localeLanguage, localeLanguageAndCountry;
};

}  // namespace foundation
