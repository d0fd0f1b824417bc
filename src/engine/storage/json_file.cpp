/*
 * Turns a name and a base directory into a path through Storage, then either reads and decodes
 * that file or encodes a value and replaces the file atomically. Both directions hand the caller's
 * position down, so the log lines point at the module that asked.
 */
#include "engine/storage/json_file.hpp"

#include <filesystem>
#include <string>

#include "engine/storage/file_reader.hpp"
#include "engine/storage/json_reader.hpp"

namespace engine {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kChannel = "storage";

}  // namespace

std::optional<nlohmann::json> readJson(const Storage& storage, std::string_view name, BaseDir baseDir,
                                       Log::Where where) {
    const fs::path path = storage.pathFor(name, baseDir, where);
    auto text = storage.readFile(path, kMaxJsonFileBytes, where);
    // A name pathFor refused arrives as an empty path and ends here as well. Whatever needed a log
    // line has had it by now, so only a decoding failure is logged below.
    if (!text) return std::nullopt;
    std::string error;
    auto value = parseJson(*text, &error);
    if (!value) storage.log().warning(kChannel, "cannot decode " + path.string() + ": " + error, where);
    return value;
}

bool writeJson(const Storage& storage, std::string_view name, const nlohmann::json& value, BaseDir baseDir,
               Log::Where where) {
    const fs::path path = storage.pathFor(name, baseDir, where);
    if (baseDir == BaseDir::Resource) {
        storage.log().error(kChannel,
                            "refusing to write " + path.string() + ": the resource tree is read-only", where);
        return false;
    }
    // Replace bad UTF-8 rather than throw: a damaged name must not cost the player the whole file.
    const std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return storage.writeFileAtomic(path, text, where);
}

}  // namespace engine
