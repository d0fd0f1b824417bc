/*
 * Funnels messages of every level through one hook signature, with stderr as the fallback.
 */
#include "engine/core/log.hpp"

#include <cstdio>

namespace engine {

void Log::setHook(Hook hook) {
    // An empty hook wrapped in the lambda would look set and throw on the first message.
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
    if (level > LogLevel::Warning) return;
    // The precision arguments bound each print, as a string_view need not end in a null.
    std::fprintf(stderr, "%s [%.*s] %.*s\n", level == LogLevel::Error ? "error" : "warning",
                 static_cast<int>(channel.size()), channel.data(), static_cast<int>(message.size()),
                 message.data());
}

}  // namespace engine
