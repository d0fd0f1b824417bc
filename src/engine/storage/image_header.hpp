// The size an image file claims, read from its first bytes before anything decodes it, so
// that a small file claiming a huge picture is refused instead of filling memory. Only the
// kinds the game ships and downloads are read: PNG and JPEG; anything else is refused.
// Nothing throws: failures answer nullopt and, when asked, one line naming the file. A
// missing file answers nullopt with an empty error, as file_reader.hpp does.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace engine {

struct ImageLimits {
    static constexpr std::int64_t kMaxSide = 16384;
    static constexpr std::int64_t kMaxPixels = std::int64_t{64} << 20;  // 64 megapixels: 8192 squared
    // Far above any picture of the game, well below what would stall a load.
    static constexpr std::size_t kMaxFileBytes = std::size_t{64} << 20;
};

struct ImageHeader {
    enum class Format { Png, Jpeg };
    Format format = Format::Png;
    std::int64_t width = 0;
    std::int64_t height = 0;
};

// The header of a regular file of at most ImageLimits::kMaxFileBytes that claims a size
// within ImageLimits; the refusal names the size it claims.
[[nodiscard]] std::optional<ImageHeader> readImageHeader(const std::filesystem::path& file,
                                                         std::string* error);

}  // namespace engine
