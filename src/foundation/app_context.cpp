/*
 * Gathers the engine, storage, native services, device profile and logger in one context object,
 * with a default line printer on standard output and a counter for numbering names.
 */
#include "foundation/app_context.hpp"

#include <cstdio>

#include "foundation/app_settings.hpp"
#include "foundation/fonts.hpp"
#include "foundation/settings.hpp"
#include "foundation/sound.hpp"
#include "foundation/state.hpp"
#include "foundation/user_data.hpp"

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

// The counter runs on between calls. A repeated name keeps its last number: from 5, {a, b, a}
// gives a=7, b=6.
nlohmann::json AppContext::enumerate(const std::vector<std::string>& names) {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& n : names) out[n] = enumCounter++;
    return out;
}

}  // namespace foundation
