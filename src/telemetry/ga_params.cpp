/*
 * Turns a table of hit parameters into a form body. encodeGaParams takes each value's text from
 * gaValueText and escapes it; empty text is the signal that a pair is not sent. mergeGaParams
 * changes a table in place before it is encoded.
 */
#include "telemetry/ga_params.hpp"

#include <cmath>
#include <cstdio>

#include "engine/net/url.hpp"

namespace telemetry {

std::string gaValueText(const GaParams& value) {
    switch (value.type()) {
        case GaParams::value_t::string:
            return value.get_ref<const std::string&>();
        case GaParams::value_t::boolean:
            return value.get<bool>() ? "true" : "";
        case GaParams::value_t::number_integer:
            return std::to_string(value.get<int64_t>());
        case GaParams::value_t::number_unsigned:
            return std::to_string(value.get<uint64_t>());
        case GaParams::value_t::number_float: {
            const double d = value.get<double>();
            // The cast needs a finite value within int64_t range, so these tests come first: 3.0
            // gives "3", while 1e15 falls through and prints as "1e+15".
            if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
                return std::to_string(static_cast<int64_t>(d));
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, "%.14g", d);
            return buffer;
        }
        case GaParams::value_t::null:
            return "";
        default:
            // A table as a value has no text form on the wire.
            return value.dump();
    }
}

std::string encodeGaParams(const GaParams& params) {
    std::string out;
    if (!params.is_object()) return out;
    for (const auto& [key, value] : params.items()) {
        const std::string escaped = engine::urlEscape(gaValueText(value));
        if (escaped.empty()) continue;
        out += key;
        out += '=';
        out += escaped;
        out += '&';
    }
    return out;
}

void mergeGaParams(GaParams& params, const GaParams& over) {
    if (!over.is_object()) return;
    if (!params.is_object()) params = GaParams::object();
    // A null in over replaces the value too, and encodeGaParams then leaves the pair out, so an
    // override can cancel a parameter.
    for (const auto& [key, value] : over.items()) params[key] = value;
}

}  // namespace telemetry
