// A run's script (--script): an accepted script is in time order within a day, each touch at a
// finite point; a refused one says why.
#include "app/script.hpp"

#include <cmath>
#include <variant>

#include "fuzz_world.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const auto script = app::parseScript(fuzzing::text(data, size), &error);
    if (!script) {
        if (error.empty()) fuzzing::broken("a refusal without a reason");
        return 0;
    }
    double last = -1e300;
    for (const app::ScriptAction& action : script->actions) {
        if (!(action.at >= last) || action.at > app::kMaxScriptMs)
            fuzzing::broken("out of order or too late");
        if (const auto* touch = std::get_if<app::script::Touch>(&action.action);
            touch && !(std::isfinite(touch->x) && std::isfinite(touch->y)))
            fuzzing::broken("a touch at no point");
        last = action.at;
    }
    return 0;
}
