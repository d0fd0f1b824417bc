// Where the app's lines go: to the sink the runner or a test gave, or else to stdout, a line at
// a time and flushed, so a run that is killed has printed everything up to its end. The
// engine's own diagnostics join the same console through the logger, on their channels; each
// line names the position the engine was called from (the module that read a file, say).
#pragma once

#include <string>

#include "engine/core/log.hpp"
#include "foundation/log/logger.hpp"

namespace app {

void printLine(const foundation::Logger::Sink& console, const std::string& line);
// The logger must outlive the log's hook.
void forwardEngineLog(engine::Log& log, foundation::Logger& logger);

}  // namespace app
