// The engine's own diagnostics. The engine knows nothing of the game's channel logger:
// it reports through this hook, and the composition root plugs the game's logger in.
// Without a hook, errors and warnings go to stderr.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Error = 0, Warning = 1, Info = 2, Debug = 3 };

class Log {
public:
    using Hook = std::function<void(LogLevel, std::string_view channel, std::string_view message)>;

    void setHook(Hook hook) { m_hook = std::move(hook); }
    void error(std::string_view channel, std::string_view message) const { emit(LogLevel::Error, channel, message); }
    void warning(std::string_view channel, std::string_view message) const {
        emit(LogLevel::Warning, channel, message);
    }
    void info(std::string_view channel, std::string_view message) const { emit(LogLevel::Info, channel, message); }
    void debug(std::string_view channel, std::string_view message) const { emit(LogLevel::Debug, channel, message); }

private:
    void emit(LogLevel level, std::string_view channel, std::string_view message) const;
    Hook m_hook;
};

}  // namespace engine
