// JSON files in Storage's base directories: read and decode, encode and write atomically.
// Apart from storage.hpp so that the many modules that only move bytes and paths need not
// parse the JSON library; these answer the full value, so this header brings it.
// Nothing throws; failures are logged once on channel "storage", like every Storage call, and
// a line names the position of the call that asked.
#pragma once

#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/log.hpp"
#include "engine/storage/storage.hpp"

namespace engine {

// A missing, unreadable or undecodable file reads as nullopt; all but a missing one say
// why in one line. Decoding goes through parseJson, so depth is limited.
[[nodiscard]] std::optional<nlohmann::json> readJson(const Storage& storage, std::string_view name,
                                                     BaseDir base, Log::Where where = Log::Where::current());
// Atomic; the resource tree is read-only, so BaseDir::Resource is refused.
[[nodiscard]] bool writeJson(const Storage& storage, std::string_view name, const nlohmann::json& value,
                             BaseDir base, Log::Where where = Log::Where::current());

}  // namespace engine
