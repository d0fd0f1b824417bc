// The template's general helpers: the developer-device test (the AdMob provider picks its test
// mode by it), a table dump to indented text, form URL encoding and a configuration-file reader.
//
// Plain functions; the settings, storage and logger are the caller's. The developer devices are
// the settings.json list "developerDeviceIds", the same that start-up reads for the logger. Nothing
// fails: a missing list, or a device that reports no identifier, is not a developer device, and
// a configuration file that is missing or not JSON reads as nothing (null).
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/engine_fwd.hpp"
#include "engine/storage/base_dir.hpp"
#include "foundation/config/settings.hpp"
#include "foundation/log/logger.hpp"

namespace foundation {

namespace helpers {

inline constexpr const char* kChannel = "HELPER";

// True when the device identifier equals one of the developer-device identifiers; each
// comparison is logged at DEBUG with the device's identifier (never the configured ones).
// settings may be null (no list).
bool isDebugDevice(const std::string& deviceId, const Settings* settings, Logger& logger);

// A value that is not a table: indentation + its text. A table: one line per entry, in the
// table's order; nested tables are opened with their identity text and indented further;
// strings inside a table are written quoted. identity names tables (default: tableIdentity).
std::string convertToString(const nlohmann::json& value, const std::string& indentation,
                            const IdentityFn& identity = {});

// Line feeds become CR LF, every byte but ASCII letters, digits, blank, "-", "_", "." and "~"
// becomes %XX, then blanks become "+". Nothing for a missing text.
std::optional<std::string> url_encode(const std::optional<std::string>& text);

// The table of "configuration/" + name + ".json" in the resource directory, or null when it is
// missing or not JSON. A name that is not a plain file name is refused with a warning.
nlohmann::json getConfig(const engine::Storage& storage, Logger& logger, const std::string& name);

}  // namespace helpers

}  // namespace foundation
