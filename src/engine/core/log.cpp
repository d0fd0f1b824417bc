#include "engine/core/log.hpp"

#include <cstdio>

namespace engine {

void Log::emit(LogLevel level, std::string_view channel, std::string_view message) const {
    if (m_hook) {
        m_hook(level, channel, message);
        return;
    }
    if (level > LogLevel::Warning) return;
    std::fprintf(stderr, "%s [%.*s] %.*s\n", level == LogLevel::Error ? "error" : "warning",
                 static_cast<int>(channel.size()), channel.data(), static_cast<int>(message.size()),
                 message.data());
}

}  // namespace engine
