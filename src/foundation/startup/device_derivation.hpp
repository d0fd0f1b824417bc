// The one reading of the device: platform flags, device flags, debug mode and the starting
// locale, derived from the device profile into the immutable DeviceInfo the context keeps.
// The simulator poses as the Amazon store, as start-up always has it. Pure functions of the
// profile; nothing fails (an unknown platform sets no flag and `platform` is false).
#pragma once

#include <string_view>

#include "engine/native/device_profile.hpp"
#include "foundation/config/device_info.hpp"

namespace foundation {

// The device as the app sees it after start-up's posing.
DeviceInfo deriveDeviceInfo(const engine::DeviceProfile& profile);

// The flags as the device reports them, before any posing.
DeviceInfo reportedDeviceInfo(const engine::DeviceProfile& profile);

// "google", "apple" or "amazon": the simulator poses as that store (platform and the store
// flags change, onSimulator is set; device flags, debug mode and locale stay). Other names
// give info back unchanged.
DeviceInfo withSimulatedStore(DeviceInfo info, std::string_view store);

}  // namespace foundation
