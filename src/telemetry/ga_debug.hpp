// The measurement client's debug lines, printed only while its debug switch is on:
// "GA DEBUG: [type] " and a dump of the value under a label (the message, or "Value" when the
// value is the message itself). A plain value prints as `label = value,` (texts in double
// quotes); a table as `label = {`, one line per field indented by a further "|  ", and `},`;
// an empty table as `label = {}`; list entries are labelled "[1]", "[2]", ... Pure; the
// caller prints the text.
#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

namespace telemetry {

// The type name the dump shows: "string", "number", "boolean", "nil" or "table".
std::string gaTypeName(const nlohmann::ordered_json& value);

// The whole debug text, lines joined by "\n". An empty label stands for "Value".
std::string gaDebugText(const nlohmann::ordered_json& value, const std::string& label = {});

}  // namespace telemetry
