// The game's channel logger (the "logger" plug-in): every call names a channel and a level and prints
// one line when the channel's level allows it, ending with the caller's position (source:function:line).
// The logger owns its level table, its two highlight flags and the project root; it prints through a
// sink (one console print per call, so lines never interleave). It never throws and never stops the
// app: bad options or levels are reported on its own channel "_INTERNAL" and otherwise ignored.
//
// The caller's position comes from std::source_location: Channel (the first argument of every logging
// call) and the trailing Position parameter of init/setLogLevel/setGlobalLogLevel take it as a
// defaulted argument, so it is the caller's. Tests and bridges may pass a Position of their own.
#pragma once

#include <nlohmann/json.hpp>

#include "engine/core/log.hpp"

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <source_location>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace foundation {

// How a dump writes a text field: the logger escapes quotes, backslashes and line breaks; the full
// form (the template's table-to-text helper) also escapes carriage returns and NULs.
enum class DumpQuoting { Logger, Full };

// The text a table prints as ("table: 0x…" by default), so tests can fix it.
using IdentityFn = std::function<std::string(const nlohmann::json& table)>;

// "table: 0x" and the value's address in hex, as the Lua engine printed tables.
std::string tableIdentity(const nlohmann::json& table);

// A value's text form, as Lua's tostring gave it: texts as they are, integral numbers without a
// fraction, other numbers as %.14g, "true"/"false", "nil" for nothing, tables by identity.
std::string textOf(const nlohmann::json& value, const IdentityFn& identity = {});

// The unqualified function name in a compiler's pretty function name:
// "void foundation::Startup::run(int) const" -> "run". Lambdas print as their enclosing function's
// name ("<lambda>" at namespace scope); an empty text stays empty (code outside any function).
std::string shortFunctionName(std::string_view prettyName);

// The nested dump of a table at an indent, appended to out: one "[key] => ..." line per field in the
// table's order, nested tables opened with their identity and indented by the key's length plus 4.
// A value that is not a table dumps as the indent and its text. The logger and the table-to-text
// helper both write through it.
void dumpTable(std::string& out, const nlohmann::json& table, const std::string& indent,
               const IdentityFn& identity = {}, DumpQuoting quoting = DumpQuoting::Logger);

// Where a call came from. The texts must outlive the call (source_location's and literals do).
struct Position {
    std::string_view file;
    std::string_view function;  // a pretty function name or a plain one; empty outside functions
    unsigned line = 0;

    Position(std::source_location loc)  // NOLINT: implicit on purpose, see the header comment
        : file(loc.file_name()), function(loc.function_name()), line(loc.line()) {}
    Position(std::string_view fileName, std::string_view functionName, unsigned lineNumber)
        : file(fileName), function(functionName), line(lineNumber) {}
};

namespace detail {
// One value of a logging call: refers to the caller's json when it is one, otherwise owns a converted
// copy. Lives only for the call.
class ValueRef {
  public:
    ValueRef() = default;
    ValueRef(const nlohmann::json& value) : m_ref(&value) {}
    ValueRef(nlohmann::json&& value) : m_own(std::move(value)) {}
    template <class T>
    requires(!std::is_same_v<std::remove_cvref_t<T>, nlohmann::json> &&
             std::is_constructible_v<nlohmann::json, T>) ValueRef(T&& value)
        : m_own(std::forward<T>(value)) {}

    const nlohmann::json& get() const { return m_ref ? *m_ref : m_own; }

  private:
    const nlohmann::json* m_ref = nullptr;
    nlohmann::json m_own;
};
}  // namespace detail

// The first argument of a logging call: the channel (or none) and the caller's position. It refers to
// the caller's text or json, so it is meant to live only for the call it is passed to.
class Channel {
  public:
    Channel(Position where = std::source_location::current()) : m_where(where) {}
    Channel(const char* name, Position where = std::source_location::current())
        : m_where(where), m_kind(name ? Kind::Text : Kind::Missing), m_text(name ? name : "") {}
    Channel(std::string_view name, Position where = std::source_location::current())
        : m_where(where), m_kind(Kind::Text), m_text(name) {}
    Channel(const std::string& name, Position where = std::source_location::current())
        : m_where(where), m_kind(Kind::Text), m_text(name) {}
    Channel(const nlohmann::json& value, Position where = std::source_location::current())
        : m_where(where), m_kind(Kind::Value), m_value(value) {}
    template <class T>
    requires std::is_arithmetic_v<T> Channel(T value, Position where = std::source_location::current())
        : m_where(where), m_kind(Kind::Value), m_value(nlohmann::json(value)) {}

    const Position& where() const { return m_where; }
    bool missing() const {
        return m_kind == Kind::Missing || (m_kind == Kind::Value && m_value.get().is_null());
    }
    // The channel as text; a missing channel gives "nil", as tostring(nil) did.
    std::string text(const IdentityFn& identity) const;

  private:
    enum class Kind { Missing, Text, Value };
    Position m_where;
    Kind m_kind = Kind::Missing;
    std::string_view m_text;
    detail::ValueRef m_value;
};

// How a logger is made. The root files are the file names (or path tails, matched at a '/') of the
// modules at the resource root; the first call from one of them fixes the project root.
struct LoggerDef {
    std::vector<std::string> rootFiles{"main.cpp", "config.cpp"};
    IdentityFn identity;  // empty: tableIdentity
};

class Logger {
  public:
    using Sink = engine::LineSink;
    enum Level { ERROR = 0, WARNING = 1, LOG = 2, DEBUG = 3, DUMP = 4 };

    // Prints to stdout, one fwrite, a line break and a flush per print.
    Logger();
    // An empty sink prints to stdout.
    explicit Logger(Sink sink, LoggerDef def = {});

    // The five level numbers by name: {"ERROR": 0, ..., "DUMP": 4}.
    static const nlohmann::json& LEVELS();

    // "LOGGER version 1.1 (2018-05-23)", printed when the logger loads.
    void printBanner() const;

    // options: {highlight_errors, highlight_warnings, log_levels: {channel: level, "global": level}}.
    void init(const nlohmann::json& options, Position where = std::source_location::current());
    void setLogLevel(const nlohmann::json& level, const nlohmann::json& channel,
                     Position where = std::source_location::current());
    void setGlobalLogLevel(const nlohmann::json& level, bool reset = false,
                           Position where = std::source_location::current());
    void printLogLevels() const;

    template <class... Ts>
    void error(Channel channel = {}, Ts&&... values) {
        call(ERROR, channel, std::forward<Ts>(values)...);
    }
    template <class... Ts>
    void warning(Channel channel = {}, Ts&&... values) {
        call(WARNING, channel, std::forward<Ts>(values)...);
    }
    template <class... Ts>
    void log(Channel channel = {}, Ts&&... values) {
        call(LOG, channel, std::forward<Ts>(values)...);
    }
    template <class... Ts>
    void debug(Channel channel = {}, Ts&&... values) {
        call(DEBUG, channel, std::forward<Ts>(values)...);
    }
    template <class... Ts>
    void dump(Channel channel = {}, Ts&&... values) {
        call(DUMP, channel, std::forward<Ts>(values)...);
    }

    // The level a call on this channel is judged by: its own, else the global one.
    int levelOf(std::string_view channel) const;
    int globalLevel() const { return m_global; }
    bool highlightErrors() const { return m_highlightErrors; }
    bool highlightWarnings() const { return m_highlightWarnings; }
    const std::optional<std::string>& projectRoot() const { return m_root; }

  private:
    template <class... Ts>
    void call(Level level, const Channel& channel, Ts&&... values) {
        std::optional<std::string> name = admit(level, channel, sizeof...(Ts) != 0);
        if (!name) return;
        if constexpr (sizeof...(Ts) == 0) {
            write(level, channel.where(), *name, {});
        } else {
            const detail::ValueRef refs[] = {detail::ValueRef(std::forward<Ts>(values))...};
            write(level, channel.where(), *name, refs);
        }
    }

    // Fixes the root, normalises the channel and checks the level; the channel name when it prints.
    std::optional<std::string> admit(Level level, const Channel& channel, bool hasValues);
    // An empty span stands for the one empty text of a call without values.
    void write(Level level, const Position& where, const std::string& channel,
               std::span<const detail::ValueRef> values) const;
    void report(const std::string& text, const Position& where) const;

    void fixRoot(std::string_view file);
    std::string position(const Position& where) const;
    std::string prefix(Level level) const;
    std::string suffix(Level level, const Position& where) const;
    std::string text(const nlohmann::json& value) const { return textOf(value, m_identity); }
    std::string identity(const nlohmann::json& table) const;

    Sink m_sink;
    std::vector<std::string> m_rootFiles;
    IdentityFn m_identity;

    int m_global = LOG;
    std::map<std::string, int, std::less<>> m_channels;  // the "user_" entries, by channel name
    bool m_highlightErrors = true;
    bool m_highlightWarnings = true;
    std::optional<std::string> m_root;
};

}  // namespace foundation
