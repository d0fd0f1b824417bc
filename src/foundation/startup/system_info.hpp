// The template's own reading of the system information: platform, environment, store, model and
// device-model flags, read once from the device profile into a plain value. The running app takes
// its environment from the context's DeviceInfo instead; a game built on the template reads this
// value beside it and never lays it over the context.
//
// SystemInfo is a value that its maker owns; reading never fails (unknown platforms simply set
// no flag, and `platform` is then null).
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "engine/engine_fwd.hpp"
#include "engine/native/device_profile.hpp"

namespace foundation {

struct SystemInfo {
    std::string platformName, platformEnvironment, targetAppStore, architectureInfo, model;
    // The platform family the system reports: "ios", "android", "macos", "tvos", "win32" or "".
    std::string platformFamily;

    bool onSimulator = false, onDevice = false;
    bool oniOS = false, onAndroid = false, onOSX = false, onAppleTV = false, onWin = false;
    bool onNook = false, onGoogle = false, onAmazon = false, onDesktop = false;
    nlohmann::json platform;  // "apple", "amazon", "google", "osx", "win", "simulator" or null
    bool targetiOS = false, targetAndroid = false, targetOSX = false, targetAppleTV = false,
         targetWin = false;
    bool targetDesktop = false, targetDevice = false;

    bool oniPhone4 = false, oniPhone5 = false, oniPhone5c = false, oniPhone5s = false, oniPhone6 = false;
    bool oniPhone6Plus = false, oniPhone6s = false, oniPhone6sPlus = false, oniPhone7 = false;
    bool oniPhone7Plus = false, oniPhone8 = false, oniPhone8Plus = false, oniPhoneX = false;
    bool oniPad = false, oniPadMini = false, oniPadPro = false;
    bool oniPhone = false, onAndroidTablet = false, onTablet = false;

    // On a device the flags come from the architecture; elsewhere from the simulated screen in
    // pixels (width, height as the screen stands), written as width "_" height.
    static SystemInfo read(const engine::DeviceProfile& device, int screenWidth, int screenHeight);
    // The same with the engine's screen: the actual content size in pixels, each side rounded
    // half up.
    static SystemInfo read(const engine::DeviceProfile& device, const engine::Engine& engine);
};

}  // namespace foundation
