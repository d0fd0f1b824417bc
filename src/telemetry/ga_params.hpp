// The parameters of one Measurement Protocol hit and how they go on the wire: a table of
// key -> value, kept in the order the keys were set, written as a form body. A value that is
// null (absent) or false is not sent, nor is a pair whose escaped text is empty; keys are
// written as they are. Every pair ends with "&", so an encoded table that holds a pair ends
// with "&" too. Pure functions; nothing fails.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace telemetry {

// Insertion order: the defaults and a hit's own keys read on the wire as they were built.
using GaParams = nlohmann::ordered_json;

// The text a value is sent as: texts as they are, whole numbers without a fraction, other
// numbers as "%.14g", true as "true"; empty for null and false.
std::string gaValueText(const GaParams& value);

// "key=escaped&" for every pair that is sent.
std::string encodeGaParams(const GaParams& params);

// Copies every entry of over into params, replacing equal keys; over that is not an object
// counts as empty.
void mergeGaParams(GaParams& params, const GaParams& over);

}  // namespace telemetry
