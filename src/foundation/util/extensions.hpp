// The standard-library extensions every module leans on: tables as JSON files in one of the
// app's directories, recursive merge, entry count, file existence, text splitting; and the two
// colour functions hexcolor and rgbToHex through which every colour string reaches the display.
//
// Plain functions on values; the JSON files go through engine::Storage, which owns the paths and
// writes atomically. Nothing throws: a missing or unreadable file reads as nothing (null), a
// failed write answers false (Storage logs why), and a colour string with characters that are
// not hexadecimal digits reads them as "F" with one warning on channel "extensions".
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/geometry.hpp"
#include "engine/core/log.hpp"
#include "engine/engine_fwd.hpp"
#include "engine/storage/base_dir.hpp"

namespace foundation {

class Logger;

// Red, green, blue and alpha, each 0 to 1.
using ColorList = std::array<double, 4>;

// "#" and blanks are ignored; the first eight digits are read in pairs as red, green, blue,
// alpha; missing digits count as "F", digits beyond the eighth are ignored. A missing text is
// opaque white. "#123" is not expanded: it reads as "123FFFFF".
ColorList hexcolor(std::optional<std::string_view> text, Logger& logger);
// Each component times 255, cut toward zero, in upper-case hexadecimal after a "#": nothing
// (zero, negative, not a number) gives "00", one digit gets a leading "0", larger numbers keep
// every digit (2 gives "1FE"). Any number of components.
std::string rgbToHex(std::span<const double> components);
inline std::string rgbToHex(std::initializer_list<double> components) {
    return rgbToHex(std::span<const double>(components.begin(), components.size()));
}
// The display's colour type.
engine::Color toColor(const ColorList& list);

namespace extensions {

// The value decoded from the JSON file, or null when it is missing or unreadable (the line that
// says why names the caller's position). Every table read of the utility modules goes through it.
nlohmann::json loadTable(const engine::Storage& storage, std::string_view name, engine::BaseDir base,
                         engine::Log::Where where = engine::Log::Where::current());
// Writes the value as the JSON file (atomically); false when it cannot (also for the resource tree).
[[nodiscard]] bool saveTable(const engine::Storage& storage, const nlohmann::json& value,
                             std::string_view name, engine::BaseDir base);

// Merges from into into: where both hold an object under a key the objects merge key by key,
// every other value of from replaces the one in into. A null from changes nothing; any other
// from that is not an object replaces into whole.
void merge(nlohmann::json& into, const nlohmann::json& from);

// The number of entries of an object or a list; 0 for anything else.
size_t count(const nlohmann::json& table);

// True when the file or folder exists in the base directory.
bool fileExists(const engine::Storage& storage, std::string_view name, engine::BaseDir base);

// The maximal runs of characters outside the separator class, in order; no piece is empty.
// The separators name characters and class escapes as inside a pattern's "[...]": "%s" white
// space, "%d" digits, "%a" letters, "%p" punctuation ... (upper case for the complement), "%."
// or any other "%x" for the character itself, and ranges such as "a-z".
std::vector<std::string> split(std::string_view text, std::string_view separators = "%s");

}  // namespace extensions

}  // namespace foundation
