#include "foundation/startup/app_context.hpp"

#include <cstdio>

#include "foundation/config/app_settings.hpp"
#include "foundation/text/fonts.hpp"
#include "foundation/config/settings.hpp"
#include "foundation/audio/sound.hpp"
#include "foundation/persistence/state.hpp"
#include "foundation/persistence/user_data.hpp"

namespace foundation {

AppContext::AppContext(engine::Engine& engine, engine::Storage& storage, engine::NativeServices& native,
                       engine::DeviceProfile device, Logger& logger)
    : engine(engine), storage(storage), native(native), device(std::move(device)), logger(logger) {
    print = [](const std::string& line) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    };
}

AppContext::~AppContext() = default;

nlohmann::json AppContext::enumerate(const std::vector<std::string>& names) {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& n : names) out[n] = enumCounter++;
    return out;
}

}  // namespace foundation
