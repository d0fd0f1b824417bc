#include "foundation/util/helpers.hpp"

#include <cctype>

#include "engine/storage/json_file.hpp"
#include "foundation/config/settings.hpp"
#include "foundation/persistence/file_helper.hpp"

namespace foundation::helpers {

namespace {

bool isTable(const nlohmann::json& v) {
    return v.is_object() || v.is_array();
}

const char* typeName(const nlohmann::json& v) {
    switch (v.type()) {
        case nlohmann::json::value_t::string:
            return "string";
        case nlohmann::json::value_t::boolean:
            return "boolean";
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
        case nlohmann::json::value_t::number_float:
            return "number";
        case nlohmann::json::value_t::object:
        case nlohmann::json::value_t::array:
            return "table";
        default:
            return "nil";
    }
}

// The string in double quotes with quotes, backslashes and line breaks escaped.
std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\0':
                out += "\\0";
                break;
            default:
                out += c;
        }
    }
    return out + "\"";
}

void dump(std::string& out, const nlohmann::json& table, const std::string& indentation,
          const IdentityFn& identity) {
    auto entry = [&](const std::string& key, const nlohmann::json& value) {
        if (isTable(value)) {
            out += indentation + "[" + key + "] => " + (identity ? identity(value) : tableIdentity(value)) +
                   " {\n";
            dump(out, value, indentation + std::string(key.size() + 4, ' '), identity);
            out += indentation + "}\n";
        } else {
            out += indentation + "[" + key + "] => (" + typeName(value) + ") " +
                   (value.is_string() ? quoted(value.get<std::string>()) : textOf(value, identity)) + "\n";
        }
    };
    if (table.is_object())
        for (const auto& [key, value] : table.items()) entry(key, value);
    else
        for (size_t i = 0; i < table.size(); ++i) entry(std::to_string(i + 1), table[i]);
}

}  // namespace

bool isDebugDevice(const std::string& id, const Settings* settings, Logger& logger) {
    const nlohmann::json ids = settings ? settings->get("developerDeviceIds") : nlohmann::json();
    if (!ids.is_array()) return false;
    for (const auto& candidate : ids) {
        logger.debug(kChannel, "isDebugDevice", id);
        // A device that reports no identifier matches nothing, not even an empty entry.
        if (candidate.is_string() && !id.empty() && candidate.get<std::string>() == id) return true;
    }
    return false;
}

std::string convertToString(const nlohmann::json& value, const std::string& indentation,
                            const IdentityFn& identity) {
    if (!isTable(value)) return indentation + textOf(value, identity);
    std::string out;
    dump(out, value, indentation, identity);
    return out;
}

std::optional<std::string> url_encode(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    for (char c : *text) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '\n') {
            out += "%0D%0A";
        } else if (c == ' ') {
            out += '+';
        } else if ((b < 128 && std::isalnum(b)) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += c;
        } else {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
    }
    return out;
}

nlohmann::json getConfig(const engine::Storage& storage, Logger& logger, const std::string& name) {
    if (!FileHelper::isPlainName(name)) {
        logger.warning(kChannel, "getConfig: refusing the configuration name \"" + name + "\"");
        return nullptr;
    }
    return engine::readJson(storage, "configuration/" + name + ".json", engine::BaseDir::Resource)
        .value_or(nullptr);
}

}  // namespace foundation::helpers
