// The engine's own diagnostics. The engine knows nothing of the game's channel logger:
// it reports through this hook, and the composition root plugs the game's logger in.
// Without a hook, errors and warnings go to stderr. Every call carries the caller's position
// (a defaulted std::source_location), so a hook can say where a line came from; code that
// reports on behalf of its caller (storage, for the module that read the file) passes the
// caller's position along.
#pragma once

#include <functional>
#include <source_location>
#include <string>
#include <string_view>

namespace engine {

// One printed line (its own line breaks may make several console lines).
using LineSink = std::function<void(const std::string& text)>;

// The one console print every logger of the app falls back on: the text, a line break and a flush,
// so a line is whole before the next one starts. toStderr for the engine's own unhooked reports.
void printLine(std::string_view text, bool toStderr = false);
// printLine on stdout, as a sink.
LineSink consoleSink();

enum class LogLevel { Error = 0, Warning = 1, Info = 2, Debug = 3 };

class Log {
  public:
    using Hook = std::function<void(LogLevel, std::string_view channel, std::string_view message)>;
    using PositionHook = std::function<void(LogLevel, std::string_view channel, std::string_view message,
                                            const std::source_location& where)>;
    using Where = std::source_location;

    void setHook(Hook hook);
    void setHook(PositionHook hook) { m_hook = std::move(hook); }
    void error(std::string_view channel, std::string_view message, Where where = Where::current()) const {
        emit(LogLevel::Error, channel, message, where);
    }
    void warning(std::string_view channel, std::string_view message, Where where = Where::current()) const {
        emit(LogLevel::Warning, channel, message, where);
    }
    void info(std::string_view channel, std::string_view message, Where where = Where::current()) const {
        emit(LogLevel::Info, channel, message, where);
    }
    void debug(std::string_view channel, std::string_view message, Where where = Where::current()) const {
        emit(LogLevel::Debug, channel, message, where);
    }

  private:
    void emit(LogLevel level, std::string_view channel, std::string_view message, const Where& where) const;
    PositionHook m_hook;
};

}  // namespace engine
