/*
 * Decides whether a logging call prints, builds its text and hands it to the sink in one piece. A
 * call first passes admit, which may fix the project root, turns the channel into a name and
 * compares levels; write then joins prefix, channel, values and caller position. The setters check
 * a level with validLevel before storing it, and the rest relies on that, since stored levels
 * index the name table directly. Complaints about bad options go through report, which calls write
 * without asking admit. The free functions for value text, function names and table dumps hold no
 * state.
 */
#include "foundation/log/logger.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace foundation {

using nlohmann::json;

namespace {

// Both arrays are indexed by the Level numbers 0 to 4, so their order must follow the enum.
constexpr std::array<const char*, 5> kLevelNames{"error", "warning", "log", "debug", "dump"};
constexpr std::array<const char*, 5> kPrefixes{
    "/ERROR:   ", "/WARNING:  ", "/LOG:   ", "/DEBUG:   ", "/DUMP:   "};
const std::string kErrorFrame = "/ERROR:   " + std::string(47, '*');
const std::string kWarningFrame = "/WARNING:  " + std::string(47, '-');

bool isTable(const json& value) {
    return value.is_object() || value.is_array();
}

// The level number a value names, when it is one of the five.
std::optional<int> validLevel(const json& level) {
    // json keeps unsigned and signed integers apart. Each is compared at its full width before the
    // cast, so a huge number cannot wrap into the range.
    if (level.is_number_unsigned()) {
        const auto n = level.get<std::uint64_t>();
        return n <= Logger::DUMP ? std::optional<int>(static_cast<int>(n)) : std::nullopt;
    }
    if (level.is_number_integer()) {
        const auto n = level.get<std::int64_t>();
        return n >= 0 && n <= Logger::DUMP ? std::optional<int>(static_cast<int>(n)) : std::nullopt;
    }
    // A float counts only when it equals a level exactly: 2.0 gives 2, while 2.5 and NaN give
    // nothing.
    if (level.is_number_float()) {
        const double d = level.get<double>();
        for (int n = Logger::ERROR; n <= Logger::DUMP; ++n)
            if (d == n) return n;
    }
    return std::nullopt;
}

// Lua's %q: a line break becomes a backslash and the break; the full form also writes a carriage
// return as "\r" and a NUL as "\0".
std::string quoted(const std::string& text, DumpQuoting quoting) {
    std::string out = "\"";
    for (const char c : text) {
        if (quoting == DumpQuoting::Full && c == '\r') {
            out += "\\r";
            continue;
        }
        if (quoting == DumpQuoting::Full && c == '\0') {
            out += "\\0";
            continue;
        }
        // For a line break only the backslash is added here; the break itself follows through the
        // next statement, so the quoted text still spans two lines.
        if (c == '"' || c == '\\' || c == '\n') out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

std::string typeName(const json& value) {
    switch (value.type()) {
        case json::value_t::string:
            return "string";
        case json::value_t::boolean:
            return "boolean";
        case json::value_t::null:
        case json::value_t::discarded:
            return "nil";
        case json::value_t::object:
        case json::value_t::array:
            return "table";
        case json::value_t::binary:
            return "userdata";
        default:
            return "number";
    }
}

// Removes every occurrence of what from text.
std::string without(std::string text, const std::string& what) {
    // An empty text is found at every position and erases nothing, so the loop below would never
    // end.
    if (what.empty()) return text;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at))
        text.erase(at, what.size());
    return text;
}

// The index of the '(' that opens the bracket group closing at s[close], or npos.
std::size_t openingOf(std::string_view s, std::size_t close, char open, char shut) {
    // Walks left from the closing bracket, counting nested pairs. In "f(g(int))" with close at 8
    // the depth goes 1, 2, 1 and reaches 0 at index 1, which is returned. Counting down with i-- >
    // 0 lets index 0 be tested without the unsigned index wrapping.
    int depth = 0;
    for (std::size_t i = close + 1; i-- > 0;) {
        if (s[i] == shut) ++depth;
        if (s[i] == open && --depth == 0) return i;
    }
    return std::string_view::npos;
}

// The '~' is included so that a destructor keeps its full name.
bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '~';
}

}  // namespace

// The address belongs to this very json object, so a copy of the same table prints a different
// identity.
std::string tableIdentity(const json& table) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "table: 0x%llx",
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(&table)));
    return buf;
}

std::string textOf(const json& value, const IdentityFn& identity) {
    switch (value.type()) {
        case json::value_t::string:
            return value.get_ref<const std::string&>();
        case json::value_t::boolean:
            return value.get<bool>() ? "true" : "false";
        case json::value_t::number_integer:
            return std::to_string(value.get<std::int64_t>());
        case json::value_t::number_unsigned:
            return std::to_string(value.get<std::uint64_t>());
        case json::value_t::number_float: {
            char buf[32];
            // Whole floats lose their fraction this way: 3.0 prints as "3", and 0.1 stays "0.1".
            std::snprintf(buf, sizeof buf, "%.14g", value.get<double>());
            return buf;
        }
        case json::value_t::object:
        case json::value_t::array:
            return identity ? identity(value) : tableIdentity(value);
        case json::value_t::binary:
            return "userdata";
        default:
            return "nil";
    }
}

// Cuts the text down from the outside in: template note, lambda, parameter list, then qualifiers
// and return type. For "void A::run(int) const" the last bracket group starts after "run", leaving
// "void A::run", and the walk back from its end stops at ':', giving "run".
std::string shortFunctionName(std::string_view s) {
    if (s.empty()) return {};
    // GCC and Clang append template arguments as " [with T = int]" / " [T = int]".
    if (s.back() == ']') {
        const std::size_t open = openingOf(s, s.size() - 1, '[', ']');
        // The space before the bracket is required so that a plain name ending in "operator[]" is
        // not cut.
        if (open != std::string_view::npos && open > 0 && s[open - 1] == ' ') s = s.substr(0, open - 1);
    }
    // GCC names a lambda "enclosing(args)::<lambda(args)>": use the enclosing function.
    if (const std::size_t lambda = s.find("<lambda"); lambda != std::string_view::npos) {
        // With no "::" in front there is no enclosing function to name.
        if (lambda < 2 || s.substr(lambda - 2, 2) != "::") return "<lambda>";
        // The enclosing part still carries its own parameters and may itself be qualified, so it
        // goes through the same steps again.
        return shortFunctionName(s.substr(0, lambda - 2));
    }
    // Drop the parameter list and what follows it (const, noexcept, ...).
    std::size_t end = s.size();
    if (const std::size_t close = s.rfind(')'); close != std::string_view::npos) {
        const std::size_t open = openingOf(s, close, '(', ')');
        if (open != std::string_view::npos) end = open;
    }
    const std::string_view head = s.substr(0, end);
    // Operators: "A::operator()", "operator<<", "A::operator bool".
    for (std::size_t at = head.rfind("operator"); at != std::string_view::npos;
         at = at == 0 ? std::string_view::npos : head.rfind("operator", at - 1)) {
        // "operator" must stand as a whole word with something after it, so names like
        // "myoperator" or "operators" are passed over and the search goes on to the left.
        const bool startsName = at == 0 || !isNameChar(head[at - 1]);
        const std::size_t after = at + 8;
        const bool endsWord = after >= head.size() || !isNameChar(head[after]);
        if (startsName && endsWord && after < head.size()) return std::string(head.substr(at));
    }
    // A function returning a function pointer: "void (* ns::f(int))(int)"; the name is inside.
    if (!head.empty() && head.back() == ')') {
        // For "void (* ns::f(int))(int)" the last group is already gone and the head is "void (*
        // ns::f(int))". The text inside its outer brackets, "* ns::f(int)", is shortened again and
        // gives "f".
        const std::size_t open = openingOf(head, head.size() - 1, '(', ')');
        if (open != std::string_view::npos)
            return shortFunctionName(head.substr(open + 1, head.size() - open - 2));
    }
    std::size_t stop = head.size();
    if (stop > 0 && head[stop - 1] == '>') {  // explicit template arguments: keep the bare name
        // Matching the angle brackets from the right turns "f<A<int>>" into "f" instead of
        // stopping at the inner pair.
        const std::size_t open = openingOf(head, stop - 1, '<', '>');
        if (open != std::string_view::npos) stop = open;
    }
    std::size_t start = stop;
    while (start > 0 && isNameChar(head[start - 1])) --start;
    return std::string(head.substr(start, stop - start));
}

std::string Channel::text(const IdentityFn& identity) const {
    switch (m_kind) {
        case Kind::Text:
            return std::string(m_text);
        case Kind::Value:
            return textOf(m_value.get(), identity);
        default:
            return "nil";
    }
}

Logger::Logger() : Logger(Sink{}) {}

Logger::Logger(Sink sink, LoggerDef def)
    : m_sink(std::move(sink)), m_rootFiles(std::move(def.rootFiles)), m_identity(std::move(def.identity)) {
    // From here on m_sink can be called without a test, which the printing methods rely on.
    if (!m_sink) m_sink = engine::consoleSink();
}

const json& Logger::LEVELS() {
    // Built on the first call and shared by reference afterwards.
    static const json levels = {
        {"ERROR", ERROR}, {"WARNING", WARNING}, {"LOG", LOG}, {"DEBUG", DEBUG}, {"DUMP", DUMP}};
    return levels;
}

void Logger::printBanner() const {
    m_sink("LOGGER version 1.1 (2018-05-23)");
}

// Works as a merge: channels and flags the options don't mention keep their values. The highlight
// flags are set before the levels are read, so complaints about bad levels in the same options
// already use the new framing.
void Logger::init(const json& options, Position where) {
    if (!isTable(options)) {
        report("Invalid options used in init(). Must be a table", where);
        return;
    }
    if (!options.is_object()) return;  // a list names none of the options
    // Lua truthiness: anything but false (and nothing) turns a flag on.
    if (const auto it = options.find("highlight_errors"); it != options.end() && !it->is_null())
        m_highlightErrors = !(it->is_boolean() && !it->get<bool>());
    if (const auto it = options.find("highlight_warnings"); it != options.end() && !it->is_null())
        m_highlightWarnings = !(it->is_boolean() && !it->get<bool>());

    const auto levels = options.find("log_levels");
    if (levels == options.end() || levels->is_null()) return;
    if (!isTable(*levels)) {
        report("Invalid log_levels used in init(). Must be a table", where);
        return;
    }
    // Judges one entry at a time; a bad entry is reported and skipped while the others still take
    // effect.
    const auto apply = [&](const json& key, const json& level) {
        if (level.is_null()) return;  // a field holding nothing is no field
        const std::string name = text(key);
        if (!key.is_string()) {
            report("Channel name " + name + " is not valid", where);
        } else if (!level.is_number()) {
            report("Invalid level specified for channel " + name, where);
        } else if (const std::optional<int> n = validLevel(level); !n) {
            report("Invalid log level " + text(level) + " specified for channel " + name, where);
        } else if (name == "global") {
            // Here "global" sets the level used by channels without their own; setLogLevel has no
            // such case and would store a channel of that name.
            m_global = *n;
        } else {
            m_channels[name] = *n;
        }
    };
    if (levels->is_object()) {
        for (const auto& [key, level] : levels->items()) apply(json(key), level);
    } else {
        // List entries have positions instead of names, so each one that isn't null is reported as
        // an invalid channel name, counted from 1.
        for (std::size_t i = 0; i < levels->size(); ++i) apply(json(i + 1), (*levels)[i]);
    }
}

void Logger::setLogLevel(const json& level, const json& channel, Position where) {
    // Done before the checks, so a report about a bad level already shows the shortened path.
    fixRoot(where.file);
    if (!level.is_number()) {
        report("Invalid log level (not a number)", where);
        return;
    }
    const std::optional<int> n = validLevel(level);
    if (!n) {
        report("Invalid log level (not in range)", where);
        return;
    }
    // The channel is turned into text just as admit does it, so the number 5 and the text "5"
    // share one entry. A null channel is stored as "nil", the name admit gives to calls that have
    // values but no channel.
    m_channels[text(channel)] = *n;
}

void Logger::setGlobalLogLevel(const json& level, bool reset, Position where) {
    const std::optional<int> n = validLevel(level);
    if (!n) {
        report("Invalid log level " + text(level) + " specified", where);
        return;
    }
    // The level has been checked by now, so a bad one leaves the channel levels untouched even
    // when a reset was asked for.
    if (reset) m_channels.clear();
    m_global = *n;
}

void Logger::printLogLevels() const {
    m_sink("Current LOG LEVELS:");
    m_sink(std::string("\tChannel: _GLOBAL => ") + kLevelNames[m_global]);
    // The map is ordered, so channels print sorted by name.
    for (const auto& [name, level] : m_channels) m_sink("\tChannel: " + name + " => " + kLevelNames[level]);
}

int Logger::levelOf(std::string_view channel) const {
    // The map's transparent comparison lets the view be looked up without building a string.
    const auto it = m_channels.find(channel);
    return it == m_channels.end() ? m_global : it->second;
}

std::optional<std::string> Logger::admit(Level level, const Channel& channel, bool hasValues) {
    // Comes before the level test, so even a call that prints nothing can fix the root.
    fixRoot(channel.where().file);
    std::string name = !hasValues && channel.missing() ? "_GLOBAL" : channel.text(m_identity);
    // Higher numbers are more detailed: at the initial global level LOG (2), a warning (1) prints
    // and a debug call (3) does not. Stored levels are never below 0, so ERROR always passes.
    if (level > levelOf(name)) return std::nullopt;
    return name;
}

// A log call on channel "Net" with the values "up" and 3 gives "/LOG:   [Net] up 3
// (file:function:line)". Each value brings its own trailing space and the position starts with
// another.
void Logger::write(Level level, const Position& where, const std::string& channel,
                   std::span<const detail::ValueRef> values) const {
    std::string line = prefix(level) + "[" + channel + "] ";
    if (values.empty()) line += " ";  // the one empty text of a call without values
    for (const detail::ValueRef& ref : values) {
        const json& value = ref.get();
        // The first null ends the list: it and the values after it are left out of the line.
        if (value.is_null()) break;
        if (isTable(value)) {
            line += " " + identity(value) + " {\n";
            dumpTable(line, value, "    ", m_identity);
            line += "}\n";
        } else {
            line += text(value) + " ";
        }
    }
    line += suffix(level, where);
    m_sink(line);
}

void Logger::report(const std::string& text, const Position& where) const {
    // The json temporary is moved into the ValueRef, which then owns it, so the text is still
    // valid when write reads it.
    const detail::ValueRef value[] = {detail::ValueRef(json(text))};
    write(ERROR, where, "_INTERNAL", value);
}

// The first match wins and is kept for the logger's lifetime. For "/src/app/main.cpp" and the name
// "main.cpp" the cut is 9 and the root is "/src/app/".
void Logger::fixRoot(std::string_view file) {
    if (m_root) return;
    for (const std::string& name : m_rootFiles) {
        if (name.empty() || file.size() < name.size() || !file.ends_with(name)) continue;
        const std::size_t cut = file.size() - name.size();
        // The match has to begin at a path separator or at the start of the text, otherwise
        // "domain.cpp" would pass for "main.cpp". A cut of 0 stores an empty root, which still
        // counts as fixed and leaves later paths unchanged.
        if (cut == 0 || file[cut - 1] == '/' || file[cut - 1] == '\\') {
            m_root = std::string(file.substr(0, cut));
            return;
        }
    }
}

std::string Logger::position(const Position& where) const {
    std::string out = " (" + (m_root ? without(std::string(where.file), *m_root) : std::string(where.file));
    // Code outside any function has no name, and its colon is dropped as well, leaving "
    // (file:line)".
    if (const std::string function = shortFunctionName(where.function); !function.empty())
        out += ":" + function;
    return out + ":" + std::to_string(where.line) + ")";
}

std::string Logger::prefix(Level level) const {
    if (level == ERROR && m_highlightErrors) return kErrorFrame + "\n" + kPrefixes[ERROR];
    if (level == WARNING && m_highlightWarnings) return kWarningFrame + "\n" + kPrefixes[WARNING];
    return kPrefixes[level];
}

// The closing frame pairs with the one prefix opens, so both must test the same flag. With
// highlighting off, errors and warnings lose their position too, while the other levels keep it.
std::string Logger::suffix(Level level, const Position& where) const {
    if (level == ERROR) return m_highlightErrors ? position(where) + "\n" + kErrorFrame : std::string();
    if (level == WARNING) return m_highlightWarnings ? position(where) + "\n" + kWarningFrame : std::string();
    return position(where);
}

std::string Logger::identity(const json& table) const {
    return m_identity ? m_identity(table) : tableIdentity(table);
}

void dumpTable(std::string& out, const json& table, const std::string& indent, const IdentityFn& identity,
               DumpQuoting quoting) {
    if (!isTable(table)) {
        // No line break is added here, unlike for the fields of a table.
        out += indent + textOf(table, identity);
        return;
    }
    const auto field = [&](const std::string& key, const json& value) {
        out += indent + "[" + key + "] => ";
        if (isTable(value)) {
            out += (identity ? identity(value) : tableIdentity(value)) + " {\n";
            // With an indent of 4 spaces and the key "app", the nested fields start after 4 + 3 +
            // 4 = 11 spaces, while the closing brace returns to the 4 of its own field.
            dumpTable(out, value, indent + std::string(key.size() + 4, ' '), identity, quoting);
            out += indent + "}\n";
        } else if (value.is_string()) {
            out += "(string) " + quoted(value.get_ref<const std::string&>(), quoting) + "\n";
        } else {
            out += "(" + typeName(value) + ") " + textOf(value, identity) + "\n";
        }
    };
    if (table.is_object()) {
        for (const auto& [key, value] : table.items()) field(key, value);
    } else {
        // List positions are shown counting from 1, so the first element appears as "[1]".
        for (std::size_t i = 0; i < table.size(); ++i) field(std::to_string(i + 1), table[i]);
    }
}

}  // namespace foundation
