/*
 * Builds the shared context: it keeps references to the engine's services, derives the device
 * information and copies the starting locale from it. The module pointers stay null here.
 */
#include "foundation/startup/app_context.hpp"

#include <cstdio>

#include "foundation/audio/sound.hpp"
#include "foundation/config/app_settings.hpp"
#include "foundation/config/settings.hpp"
#include "foundation/persistence/state.hpp"
#include "foundation/persistence/user_data.hpp"
#include "foundation/startup/device_derivation.hpp"
#include "foundation/text/fonts.hpp"

namespace foundation {

AppContext::AppContext(engine::Engine& engineRef, engine::Storage& storageRef,
                       engine::NativeServices& nativeRef, const engine::DeviceProfile& profile,
                       Logger& loggerRef)
    : engine(engineRef),
      storage(storageRef),
      native(nativeRef),
      logger(loggerRef),
      device(deriveDeviceInfo(profile)) {
    print = [](const std::string& line) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    };
    locale = {device.localeLanguage, device.localeLanguageAndCountry};
}

// Defined where the module headers are included, because unique_ptr needs complete types to delete
// them.
AppContext::~AppContext() = default;

nlohmann::json AppContext::enumerate(const std::vector<std::string>& names) {
    nlohmann::json out = nlohmann::json::object();
    // Two names get 0 and 1, and the next call starts at 2; a name repeated in one list keeps its
    // last number.
    for (const auto& n : names) out[n] = enumCounter++;
    return out;
}

}  // namespace foundation
