/*
 * Routes each diagnostic to the installed hook, or, when there is none, prints errors and warnings
 * to stderr with the same line printer that backs the stdout sink.
 */
#include "engine/core/log.hpp"

#include <cstdio>

namespace engine {

void printLine(std::string_view text, bool toStderr) {
    std::FILE* stream = toStderr ? stderr : stdout;
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

LineSink consoleSink() {
    return [](const std::string& text) { printLine(text); };
}

void Log::setHook(Hook hook) {
    // An empty Hook must clear m_hook: wrapped in the lambda below it would make m_hook look set,
    // and the next emit would throw std::bad_function_call.
    if (!hook) {
        m_hook = nullptr;
        return;
    }
    m_hook = [hook = std::move(hook)](LogLevel level, std::string_view channel, std::string_view message,
                                      const std::source_location&) { hook(level, channel, message); };
}

void Log::emit(LogLevel level, std::string_view channel, std::string_view message, const Where& where) const {
    if (m_hook) {
        m_hook(level, channel, message, where);
        return;
    }
    // Higher values are less severe, so Info (2) and Debug (3) stop here; a hook receives them
    // too.
    if (level > LogLevel::Warning) return;
    std::string line = level == LogLevel::Error ? "error [" : "warning [";
    line.append(channel).append("] ").append(message);
    printLine(line, true);
}

}  // namespace engine
