/*
 * Turns a JSON value into indented debug text. gaDebugText writes the header with the type name,
 * then dump appends the value to the same string, calling itself for nested tables with a longer
 * indent. Single values go through plain, which leaves numbers to gaValueText.
 */
#include "telemetry/ga_debug.hpp"

#include "telemetry/ga_params.hpp"

namespace telemetry {

namespace {

using Json = nlohmann::ordered_json;

// gaValueText gives empty text for false and null, so both are settled here; otherwise they would
// print as nothing.
std::string plain(const Json& value) {
    if (value.is_string()) return "\"" + value.get_ref<const std::string&>() + "\"";
    if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
    if (value.is_null()) return "nil";
    return gaValueText(value);
}

void dump(std::string& out, const std::string& indent, const std::string& label, const Json& value) {
    if (!value.is_structured()) {
        out += indent + label + " = " + plain(value) + ",\n";
        return;
    }
    if (value.empty()) {
        out += indent + label + " = {}\n";
        return;
    }
    out += indent + label + " = {\n";
    const std::string inner = indent + "|  ";
    if (value.is_array()) {
        for (size_t i = 0; i < value.size(); ++i)
            dump(out, inner, "[" + std::to_string(i + 1) + "]", value[i]);
    } else {
        for (const auto& [key, child] : value.items()) dump(out, inner, key, child);
    }
    out += indent + "},\n";
}

}  // namespace

std::string gaTypeName(const Json& value) {
    switch (value.type()) {
        case Json::value_t::string:
            return "string";
        case Json::value_t::boolean:
            return "boolean";
        case Json::value_t::null:
            return "nil";
        case Json::value_t::object:
        case Json::value_t::array:
            return "table";
        default:
            return "number";
    }
}

std::string gaDebugText(const Json& value, const std::string& label) {
    std::string out = "GA DEBUG: [" + gaTypeName(value) + "] ";
    dump(out, "", label.empty() ? "Value" : label, value);
    // Every path through dump ends in a line break, so this takes off exactly that character and
    // the string is never empty here.
    out.pop_back();  // the last line break
    return out;
}

}  // namespace telemetry
