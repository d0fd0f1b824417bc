/*
 * Prints the app's lines and hooks the engine's log into the logger, whose own output may end in
 * printLine again.
 */
#include "app/console.hpp"

#include <cstdio>

namespace app {

void printLine(const foundation::Logger::Sink& console, const std::string& line) {
    if (console) {
        console(line);
        return;
    }
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void forwardEngineLog(engine::Log& log, foundation::Logger& logger) {
    log.setHook([&logger](engine::LogLevel level, std::string_view channel, std::string_view message,
                          const std::source_location& where) {
        // The hook is handed views, while the logger calls below work from strings that last until
        // the call returns.
        const std::string ch(channel), msg(message);
        const foundation::Channel at(ch, where);
        // Info becomes a plain log line; the other three levels keep their names.
        switch (level) {
            case engine::LogLevel::Error:
                logger.error(at, msg);
                break;
            case engine::LogLevel::Warning:
                logger.warning(at, msg);
                break;
            case engine::LogLevel::Info:
                logger.log(at, msg);
                break;
            case engine::LogLevel::Debug:
                logger.debug(at, msg);
                break;
        }
    });
}

}  // namespace app
