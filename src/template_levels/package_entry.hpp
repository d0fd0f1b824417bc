// How a package entry's marks (`bundled`, `downloaded`) are read, the one reading that the
// package handler and the level lists share: set when present and neither null nor false, as
// the template's scripts read them, so an entry written with 1 or "yes" means the same to both.
#pragma once

#include <nlohmann/json.hpp>

namespace tmpl {

inline bool isSet(const nlohmann::json& entry, const char* key) {
    if (!entry.is_object()) return false;
    auto it = entry.find(key);
    if (it == entry.end() || it->is_null()) return false;
    return !it->is_boolean() || it->get<bool>();
}

}  // namespace tmpl
