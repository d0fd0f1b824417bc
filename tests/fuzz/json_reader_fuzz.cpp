// The JSON reader under libFuzzer (scripts/fuzz runs it in CI), for longer hunts than the
// suite's bounded mutation test (tests/engine/storage/json_reader_test.cpp). Whatever the
// reader accepts must be within the depth limit and survive dump, copy and a second decode
// unchanged; nothing may throw.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/storage/json_reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto value = engine::parseJson(text);
    if (!value) return 0;
    const std::string dumped = value->dump();
    if (engine::jsonNestingDepth(dumped) > engine::kMaxJsonDepth) std::abort();
    const nlohmann::json copy = *value;
    if (engine::parseJson(dumped) != copy) std::abort();
    return 0;
}
