/*
 * Small helpers that mostly check their input and then delegate: table dumps to dumpTable, form
 * encoding to the engine, and configuration files to extensions::loadTable. They hold no state,
 * and absent input leads to false, nullopt or null.
 */
#include "foundation/util/helpers.hpp"

#include "engine/net/url.hpp"
#include "foundation/config/settings.hpp"
#include "foundation/persistence/file_helper.hpp"
#include "foundation/util/extensions.hpp"

namespace foundation::helpers {

bool isDebugDevice(const std::string& id, const Settings* settings, Logger& logger) {
    // Null settings become a null value here, so they leave through the same array test as a list
    // that is absent or of another type.
    const nlohmann::json ids = settings ? settings->get("developerDeviceIds") : nlohmann::json();
    if (!ids.is_array()) return false;
    for (const auto& candidate : ids) {
        // Logged before the comparison, once per entry reached, entries that are not strings
        // included; the loop stops at the first match.
        logger.debug(kChannel, "isDebugDevice", id);
        // A device that reports no identifier matches nothing, not even an empty entry.
        if (candidate.is_string() && !id.empty() && candidate.get<std::string>() == id) return true;
    }
    return false;
}

std::string convertToString(const nlohmann::json& value, const std::string& indentation,
                            const IdentityFn& identity) {
    std::string out;
    dumpTable(out, value, indentation, identity, DumpQuoting::Full);
    return out;
}

std::optional<std::string> url_encode(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return engine::urlEscape(*text, engine::kFormEscape);
}

nlohmann::json getConfig(const engine::Storage& storage, Logger& logger, const std::string& name) {
    // The check comes before the name is joined into a path, so a refused name never reaches the
    // storage. The caller gets null in this case too, and only the warning tells it apart from a
    // missing file.
    if (!FileHelper::isPlainName(name)) {
        logger.warning(kChannel, "getConfig: refusing the configuration name \"" + name + "\"");
        return nullptr;
    }
    return extensions::loadTable(storage, "configuration/" + name + ".json", engine::BaseDir::Resource);
}

}  // namespace foundation::helpers
