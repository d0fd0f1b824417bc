// The global environment that start-up sets first: module paths, the platform and device
// flags read from the device information, the locale, and the simulated stores with which
// the desktop simulator poses as a phone store.
#pragma once

#include <string>

#include "foundation/startup/app_context.hpp"

namespace foundation {

// Path globals, platform flags, the Android immersive switch, device flags and the locale.
void loadGlobals(AppContext& ctx);
// Sets the platform flags from the device information alone (no printing, no immersive switch).
void setPlatformFlags(AppContext& ctx);
void setDeviceFlags(AppContext& ctx);
void setLocale(AppContext& ctx);
// "google", "apple" or "amazon": the simulator poses as that store. Other names do nothing.
void simulateStore(AppContext& ctx, const std::string& store);

}  // namespace foundation
