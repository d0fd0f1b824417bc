/*
 * Turns a device profile and a screen size into a flat set of flags. The platform, store and model
 * flags come first, then the family's target flags, and last the device-model flags, by one of two
 * routes chosen on the environment. Later flags read earlier ones, so the order of the assignments
 * matters. The engine overload only works out the pixel size and hands it on.
 */
#include "foundation/startup/system_info.hpp"

#include <cmath>
#include <initializer_list>

#include "engine/engine.hpp"

namespace foundation {

namespace {

bool hasAny(const std::string& text, std::initializer_list<const char*> parts) {
    for (const char* p : parts)
        if (text.find(p) != std::string::npos) return true;
    return false;
}

std::string familyOf(const std::string& platformName) {
    if (platformName == "iPhone OS") return "ios";
    if (platformName == "Android") return "android";
    if (platformName == "Mac OS X") return "macos";
    if (platformName == "tvOS") return "tvos";
    if (platformName == "Win") return "win32";
    return "";
}

// Unlike std::round, halves go up for negative values too: 2.5 gives 3 and -2.5 gives -2.
// Truncation would turn 1124.99 into 1124, and the exact size comparison in read would then miss.
int roundHalfUp(double v) {
    return static_cast<int>(std::floor(v + 0.5));
}

}  // namespace

SystemInfo SystemInfo::read(const engine::DeviceProfile& device, int screenWidth, int screenHeight) {
    SystemInfo s;
    s.platformName = device.platformName;
    s.platformEnvironment = device.environment;
    s.targetAppStore = device.store;
    s.architectureInfo = device.architecture;
    s.model = device.model;
    s.platformFamily = familyOf(device.platformName);

    s.onSimulator = s.platformEnvironment == "simulator";
    s.onDevice = s.platformEnvironment == "device";
    s.oniOS = s.platformName == "iPhone OS";
    s.onAndroid = s.platformName == "Android";
    s.onOSX = s.platformName == "Mac OS X";
    s.onAppleTV = s.platformName == "tvOS";
    s.onWin = s.platformName == "Win";
    s.onNook = s.targetAppStore == "nook";
    s.onGoogle = s.targetAppStore == "google";
    // Either sign is enough, so a model containing "Fire" counts as Amazon even when the store is
    // "google".
    s.onAmazon = s.targetAppStore == "amazon" || s.model.find("Fire") != std::string::npos;
    s.onDesktop = s.onOSX || s.onWin;
    // The first match wins. Amazon is tested before Google because both flags can be set at once,
    // and the simulator comes last, so a simulated "iPhone OS" still reads as "apple".
    if (s.oniOS)
        s.platform = "apple";
    else if (s.onAmazon)
        s.platform = "amazon";
    else if (s.onGoogle)
        s.platform = "google";
    else if (s.onOSX)
        s.platform = "osx";
    else if (s.onWin)
        s.platform = "win";
    else if (s.onSimulator)
        s.platform = "simulator";

    s.targetiOS = s.platformFamily == "ios";
    s.targetAndroid = s.platformFamily == "android";
    s.targetOSX = s.platformFamily == "macos";
    s.targetAppleTV = s.platformFamily == "tvos";
    s.targetWin = s.platformFamily == "win32";
    s.targetDesktop = s.targetOSX || s.targetWin;
    // Plain negation, so an empty family counts as a device as well.
    s.targetDevice = !s.targetDesktop;

    if (s.onDevice) {
        const std::string& a = s.architectureInfo;
        // These are hardware identifiers, not sales names: "iPhone7,2" sets oniPhone6. They match
        // as substrings, so "iPhone6" covers "iPhone6,1" and "iPhone6,2", and "iPad6,7" sets both
        // oniPad and oniPadPro.
        s.oniPhone4 = hasAny(a, {"iPhone4"});
        s.oniPhone5 = hasAny(a, {"iPhone5,1", "iPhone5,2"});
        s.oniPhone5c = hasAny(a, {"iPhone5,3", "iPhone5,4"});
        s.oniPhone5s = hasAny(a, {"iPhone6"});
        s.oniPhone6 = hasAny(a, {"iPhone7,2"});
        s.oniPhone6Plus = hasAny(a, {"iPhone7,1"});
        s.oniPhone6s = hasAny(a, {"iPhone8,1"});
        s.oniPhone6sPlus = hasAny(a, {"iPhone8,2"});
        s.oniPhone7 = hasAny(a, {"iPhone9,1", "iPhone9,3"});
        s.oniPhone7Plus = hasAny(a, {"iPhone9,2", "iPhone9,4"});
        s.oniPhone8 = hasAny(a, {"iPhone10,1", "iPhone10,4"});
        s.oniPhone8Plus = hasAny(a, {"iPhone10,2", "iPhone10,5"});
        s.oniPhoneX = hasAny(a, {"iPhone10,3", "iPhone10,6"});
        s.oniPad = hasAny(a, {"iPad"});
        s.oniPadPro = hasAny(a, {"iPad6,7", "iPad6,8"});
        // Only Android reports its display in inches; elsewhere it reads as 0.
        const double wi = s.onAndroid ? device.displayInches.width : 0;
        const double hi = s.onAndroid ? device.displayInches.height : 0;
        // One side strictly over 5 inches is enough; exactly 5 is not.
        s.onAndroidTablet = wi > 5 || hi > 5;
        s.onTablet = s.onAndroidTablet || s.oniPad;
    } else {
        // Width comes first and the match is exact: 640 by 960 gives "640_960" and sets oniPhone4,
        // while the same screen turned sideways gives "960_640" and sets nothing.
        const std::string size = std::to_string(screenWidth) + "_" + std::to_string(screenHeight);
        s.oniPhone4 = size == "640_960";
        s.oniPhone5 = size == "640_1136";
        s.oniPhone6 = size == "740_1334";
        s.oniPhone6Plus = size == "1080_1920";
        s.oniPhoneX = size == "1125_2436";
        s.oniPadMini = size == "768_1024";
        s.oniPad = size == "1536_2048";
        s.oniPadPro = size == "1125_2436";
        s.onTablet = s.oniPadMini || s.oniPad || s.oniPadPro;
    }
    // Has to follow both branches, since either may have set a model flag.
    s.oniPhone = s.oniPhone4 || s.oniPhone5 || s.oniPhone5c || s.oniPhone5s || s.oniPhone6 ||
                 s.oniPhone6Plus || s.oniPhone6s || s.oniPhone6sPlus || s.oniPhone7 || s.oniPhone7Plus ||
                 s.oniPhone8 || s.oniPhone8Plus || s.oniPhoneX;
    return s;
}

SystemInfo SystemInfo::read(const engine::DeviceProfile& device, const engine::Engine& e) {
    // Content units times the pixel scale give pixels: 320 by 480 at scale 2 is read as 640 by
    // 960.
    return read(device, roundHalfUp(e.actualContentWidth() * e.pixelScale()),
                roundHalfUp(e.actualContentHeight() * e.pixelScale()));
}

}  // namespace foundation
