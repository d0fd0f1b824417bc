/*
 * Converts colour strings to fractions and back, reads and writes JSON tables, and cuts text at
 * separator characters. Colour text passes through hexcolor into a ColorList, which toColor
 * narrows to the display's floats; rgbToHex goes the other way. split first has separatorSet
 * expand the separator class into a set of byte values, with classEscape deciding the "%" classes,
 * and then scans the text once. No function keeps state between calls, and the table functions
 * leave paths and file work to the storage they are given.
 */
#include "foundation/util/extensions.hpp"

#include <algorithm>
#include <bitset>
#include <cctype>
#include <cmath>
#include <cstdint>

#include "engine/storage/json_file.hpp"
#include "foundation/log/logger.hpp"

namespace foundation {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Whether c belongs to the class escape "%e"; nullopt when e is no class letter (then "%e" is e).
std::optional<bool> classEscape(char e, unsigned char c) {
    bool in = false;
    switch (std::tolower(static_cast<unsigned char>(e))) {
        case 'a':
            in = std::isalpha(c);
            break;
        case 'c':
            in = std::iscntrl(c);
            break;
        case 'd':
            in = std::isdigit(c);
            break;
        case 'g':
            in = std::isgraph(c);
            break;
        case 'l':
            in = std::islower(c);
            break;
        case 'p':
            in = std::ispunct(c);
            break;
        case 's':
            in = std::isspace(c);
            break;
        case 'u':
            in = std::isupper(c);
            break;
        case 'w':
            in = std::isalnum(c);
            break;
        case 'x':
            in = std::isxdigit(c);
            break;
        default:
            return std::nullopt;
    }
    // An upper-case letter selects the complement, so "%S" holds each byte that isspace rejects.
    // The switch lowers e first, which is why the case of e matters only here.
    return std::isupper(static_cast<unsigned char>(e)) ? !in : in;
}

// The set of byte values the separator class names.
std::bitset<256> separatorSet(std::string_view chars) {
    std::bitset<256> set;
    for (size_t i = 0; i < chars.size(); ++i) {
        const char c = chars[i];
        // A "%" in last position has nothing to escape and ends up in the final branch, where it
        // stands for itself.
        if (c == '%' && i + 1 < chars.size()) {
            const char e = chars[++i];
            // Byte 0 is only a probe: whether classEscape answers at all depends on e, not on the
            // byte tested. A yes here is what makes the dereference in the loop valid for every b.
            bool isClass = classEscape(e, 0).has_value();
            for (int b = 0; b < 256; ++b)
                if (isClass ? *classEscape(e, static_cast<unsigned char>(b))
                            : b == static_cast<unsigned char>(e))
                    set.set(static_cast<size_t>(b));
        } else if (i + 2 < chars.size() && chars[i + 1] == '-') {
            const auto from = static_cast<unsigned char>(c), to = static_cast<unsigned char>(chars[i + 2]);
            // b is an int so that a range ending at byte 255 terminates; an unsigned char would
            // wrap to 0. Both ends are included. A reversed range such as "z-a" adds nothing, yet
            // its three characters are still consumed.
            for (int b = from; b <= to; ++b) set.set(static_cast<size_t>(b));
            i += 2;
        } else {
            set.set(static_cast<unsigned char>(c));
        }
    }
    return set;
}

}  // namespace

// For example "#FF8000" is stripped and padded to "FF8000FF", which gives 1, 128/255 (about
// 0.502), 0 and 1.
ColorList hexcolor(std::optional<std::string_view> text, Logger& logger) {
    std::string digits;
    if (!text) {
        digits = "FFFFFFFF";
    } else {
        for (char c : *text)
            if (c != '#' && c != ' ') digits += c;
    }
    while (digits.size() < 8) digits += 'F';
    ColorList list{};
    bool bad = false;
    for (size_t i = 0; i < 4; ++i) {
        int value = 0;
        for (size_t k = 0; k < 2; ++k) {
            int d = hexDigit(digits[i * 2 + k]);
            if (d < 0) {
                bad = true;
                d = 15;
            }
            value = value * 16 + d;
        }
        list[i] = value / 255.0;
    }
    // bad can only be set when text is present, because the default and the padding consist of F
    // alone; the dereference relies on that. The flag gathers all bad digits of one string into a
    // single warning.
    if (bad)
        logger.warning("extensions",
                       "hexcolor: \"" + std::string(*text) +
                           "\" holds characters that are not hexadecimal digits; they read as F");
    return list;
}

std::string rgbToHex(std::span<const double> components) {
    static const char* const kDigits = "0123456789ABCDEF";
    // Above this a product no longer converts to a whole number safely; it is written as this.
    constexpr double kLargest = 9007199254740992.0;  // 2^53
    std::string out = "#";
    for (double component : components) {
        double product = component * 255;
        if (!(product >= 1)) {  // also NaN
            out += "00";
            continue;
        }
        // The cap must come before the cast, since converting a double beyond the range of
        // uint64_t is undefined; infinity is capped too. A component of 0.5 gives 127.5, cut to
        // 127 and written as "7F".
        auto value = static_cast<uint64_t>(std::trunc(std::min(product, kLargest)));
        std::string hex;
        // The lowest digit comes out first, so each one is put in front. value is at least 1 here,
        // so hex is never empty; a value of 10 gives "A", padded below to "0A".
        for (; value > 0; value /= 16) hex.insert(hex.begin(), kDigits[value % 16]);
        if (hex.size() == 1) hex.insert(hex.begin(), '0');
        out += hex;
    }
    return out;
}

engine::Color toColor(const ColorList& list) {
    return {static_cast<float>(list[0]), static_cast<float>(list[1]), static_cast<float>(list[2]),
            static_cast<float>(list[3])};
}

namespace extensions {

nlohmann::json loadTable(const engine::Storage& storage, std::string_view name, engine::BaseDir base,
                         engine::Log::Where where) {
    // A file whose whole content is a JSON null gives the same result as a missing one.
    return engine::readJson(storage, name, base, where).value_or(nullptr);
}

bool saveTable(const engine::Storage& storage, const nlohmann::json& value, std::string_view name,
               engine::BaseDir base) {
    return engine::writeJson(storage, name, value, base);
}

void merge(nlohmann::json& into, const nlohmann::json& from) {
    if (from.is_null()) return;
    if (!into.is_object() || !from.is_object()) {
        into = from;
        return;
    }
    // Merging {"a": {"y": 3}} into {"a": {"x": 1, "y": 2}} leaves {"a": {"x": 1, "y": 3}}. Lists
    // are replaced whole, not joined. A null under a key is not skipped as a null from is: it
    // overwrites the value in into.
    for (const auto& [key, value] : from.items()) {
        auto it = into.find(key);
        if (it != into.end() && it->is_object() && value.is_object())
            merge(*it, value);
        else
            into[key] = value;
    }
}

size_t count(const nlohmann::json& table) {
    // The type test is needed because size() answers 1 for a string, number or boolean.
    return table.is_object() || table.is_array() ? table.size() : 0;
}

bool fileExists(const engine::Storage& storage, std::string_view name, engine::BaseDir base) {
    return storage.exists(storage.pathFor(name, base));
}

std::vector<std::string> split(std::string_view text, std::string_view separators) {
    const std::bitset<256> set = separatorSet(separators);
    std::vector<std::string> pieces;
    std::string current;
    for (char c : text) {
        if (set.test(static_cast<unsigned char>(c))) {
            if (!current.empty()) pieces.push_back(std::move(current));
            // A moved-from string has an unspecified value, so this clear is what guarantees that
            // the next piece starts empty.
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) pieces.push_back(std::move(current));
    return pieces;
}

}  // namespace extensions

}  // namespace foundation
