// The display tree as JSON, for tests and the runner: the current and previous scene names
// and every object with its kind, name, image path, text, position, size, alpha, visibility,
// hit-testability and children in drawing order.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include "engine/engine_fwd.hpp"

namespace app {

nlohmann::json dumpTree(engine::Engine& engine);

}  // namespace app
