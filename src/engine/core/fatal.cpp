/*
 * Holds the two process-wide hooks and runs them in a fixed order before aborting.
 */
#include "engine/core/fatal.hpp"

#include <cstdlib>
#include <utility>

namespace engine {

namespace {

// A function-local static is built on first use, so a hook can be set even during static
// initialisation.
FatalShow& showHook() {
    static FatalShow hook;
    return hook;
}

FatalHandler& stopHandler() {
    static FatalHandler handler;
    return handler;
}

}  // namespace

FatalShow setFatalShow(FatalShow show) {
    return std::exchange(showHook(), std::move(show));
}

FatalHandler setFatalHandler(FatalHandler handler) {
    return std::exchange(stopHandler(), std::move(handler));
}

void fatal(const Log& log, std::string_view channel, std::string_view message) {
    std::string text(message);
    log.error(channel, text);
    if (showHook()) showHook()(text);
    if (stopHandler()) stopHandler()(text);
    std::abort();
}

}  // namespace engine
