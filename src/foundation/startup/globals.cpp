/*
 * Turns the device information into the flags, locale and path names that later start-up code
 * reads from the context. loadGlobals sets the platform flags before the rest, because the
 * immersive switch reads onAndroid and setLocale reads onSimulator. simulateStore can afterwards
 * overwrite the store flags and the platform name, leaving the device flags and the locale as they
 * were.
 */
#include "foundation/startup/globals.hpp"

namespace foundation {

namespace {
bool has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }
}  // namespace

void setPlatformFlags(AppContext& ctx) {
    const auto& d = ctx.device;
    ctx.onSimulator = d.environment == "simulator";
    ctx.oniOS = d.store == "apple";
    ctx.onAmazon = d.store == "amazon";
    ctx.onGoogle = d.store == "google";
    ctx.onAndroid = ctx.onAmazon || ctx.onGoogle;
    ctx.onOSX = d.platformName == "Mac OS X";
    ctx.onWin = d.platformName == "Win";
    // The first match wins, so a simulator whose platformName is "Mac OS X" reports "osx", and
    // "simulator" is reached only when no store or desktop name matched. With no match the JSON
    // value is false, not a string.
    if (ctx.oniOS)
        ctx.platform = "apple";
    else if (ctx.onAmazon)
        ctx.platform = "amazon";
    else if (ctx.onGoogle)
        ctx.platform = "google";
    else if (ctx.onOSX)
        ctx.platform = "osx";
    else if (ctx.onWin)
        ctx.platform = "win";
    else if (ctx.onSimulator)
        ctx.platform = "simulator";
    else
        ctx.platform = false;
}

void setDeviceFlags(AppContext& ctx) {
    const std::string& arch = ctx.device.architecture;
    ctx.oniPad = has(arch, "iPad");
    ctx.oniPhone4 = has(arch, "iPhone4");
    ctx.oniPhone5 = has(arch, "iPhone5");
    // Apple's model numbers run ahead of the product names: "iPhone6,1" is an iPhone 5s and
    // "iPhone7,2" an iPhone 6.
    ctx.oniPhone5s = has(arch, "iPhone6");
    ctx.oniPhone6 = has(arch, "iPhone7,2");
    ctx.oniPhone6Plus = has(arch, "iPhone7,1");
    // The display size in inches is reported only by Android devices; elsewhere it reads as 0.
    bool android = ctx.device.platformName == "Android";
    double wi = android ? ctx.device.displayInches.width : 0;
    double hi = android ? ctx.device.displayInches.height : 0;
    // One side over 5 inches is enough: 4 by 6 gives true, 3 by 5 gives false.
    ctx.onAndroidTablet = wi > 5 || hi > 5;
    ctx.onTablet = ctx.onAndroidTablet || ctx.oniPad;
}

void setLocale(AppContext& ctx) {
    ctx.debugEnabled = ctx.onSimulator;
    if (ctx.debugEnabled) {
        ctx.localeLanguage = "sv";
        ctx.localeLanguageAndCountry = "sv-SE";
        return;
    }
    const auto& loc = ctx.device.locale;
    ctx.localeLanguage = loc.language.empty() ? "nil" : loc.language;
    // Language "en" with no country gives "en-nil".
    ctx.localeLanguageAndCountry = ctx.localeLanguage + "-" + (loc.country.empty() ? "nil" : loc.country);
}

void loadGlobals(AppContext& ctx) {
    ctx.lib = "lib";
    ctx.utilities = "lib.utilities";
    ctx.configurationDir = "configuration";
    ctx.configurationLib = "lib.configuration";
    ctx.engines = "engines";
    ctx.scenes = "scenes";
    setPlatformFlags(ctx);
    if (ctx.onAndroid) {
        ctx.print("Setting immersive sticky");
        ctx.native.setImmersiveSticky();
        ctx.print("Setting immersiveSticky at time = " + std::to_string(ctx.engine.clock().wallSeconds()));
    }
    setDeviceFlags(ctx);
    setLocale(ctx);
}

void simulateStore(AppContext& ctx, const std::string& store) {
    bool google = store == "google", apple = store == "apple", amazon = store == "amazon";
    if (!google && !apple && !amazon) return;
    ctx.platform = store;
    ctx.onAndroid = google || amazon;
    ctx.onGoogle = google;
    ctx.onAmazon = amazon;
    ctx.oniOS = apple;
    ctx.onSimulator = true;
}

}  // namespace foundation
