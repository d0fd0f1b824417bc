// The one way the game decodes JSON text, whatever file or line it came from.
// It refuses a document nested deeper than kMaxJsonDepth before building anything: the
// library's writer and copies recurse once per level, so a value nested 100,000 deep would
// decode and then overflow the stack when saved, dumped to the log or copied.
// Nothing throws: a failure answers nullopt and, when asked, one line saying why. The caller
// logs it once, on its own channel, naming its file.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

// Plenty for any table the game keeps; shallow enough for every recursive walk of a value.
inline constexpr int kMaxJsonDepth = 256;

// One JSON document (surrounding white space allowed). The error reads like
// "nested deeper than 256 levels" or the decoder's own reason.
[[nodiscard]] std::optional<nlohmann::json> parseJson(std::string_view text, std::string* error = nullptr);

// The deepest nesting of arrays and objects in text, counted outside strings; stops counting
// once it passes limit. Exact for valid JSON, an upper bound for anything else.
[[nodiscard]] int jsonNestingDepth(std::string_view text, int limit = kMaxJsonDepth);

}  // namespace engine
