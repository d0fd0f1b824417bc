// PNG files made byte by byte, for tests of what a download may bring: real pictures of any size
// (grey, stored without compression, so no codec is needed), padded ones that weigh more than
// their pixels, and headers that claim a size with nothing behind them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace testing_support {

inline std::string pngBe32(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

inline std::uint32_t pngCrc(const std::string& bytes) {
    std::uint32_t crc = 0xffffffffu;
    for (unsigned char b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xffffffffu;
}

inline std::string pngChunk(const std::string& type, const std::string& data) {
    const std::string body = type + data;
    return pngBe32(static_cast<std::uint32_t>(data.size())) + body + pngBe32(pngCrc(body));
}

// A grey picture of width by height that decodes; padding adds an ancillary chunk of that many
// bytes, which decoders skip.
inline std::string pngPicture(std::uint32_t width, std::uint32_t height, std::size_t padding = 0) {
    const std::string header = pngBe32(width) + pngBe32(height) + std::string("\x08\x00\x00\x00\x00", 5);
    const std::string rows = [&] {
        std::string raw;
        for (std::uint32_t y = 0; y < height; ++y) raw += std::string(1 + width, '\0');
        return raw;
    }();
    // zlib of stored blocks: no compression, so nothing here needs a codec.
    std::string zlib("\x78\x01", 2);
    for (std::size_t at = 0; at < rows.size() || at == 0; at += 65535) {
        const std::size_t n = std::min<std::size_t>(65535, rows.size() - at);
        const bool last = at + n >= rows.size();
        zlib += static_cast<char>(last ? 1 : 0);
        zlib += {static_cast<char>(n & 0xff), static_cast<char>(n >> 8), static_cast<char>(~n & 0xff),
                 static_cast<char>((~n >> 8) & 0xff)};
        zlib.append(rows, at, n);
        if (last) break;
    }
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : rows) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    zlib += pngBe32((b << 16) | a);
    std::string out = std::string("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", zlib);
    if (padding > 0) out += pngChunk("zzPd", std::string(padding, 'p'));
    return out + pngChunk("IEND", "");
}

// A PNG that claims width by height pixels and holds no picture data: tiny as a download.
inline std::string pngClaiming(std::uint32_t width, std::uint32_t height) {
    return std::string("\x89PNG\r\n\x1a\n", 8) + pngBe32(13) + "IHDR" + pngBe32(width) + pngBe32(height) +
           std::string("\x08\x06\x00\x00\x00", 5) + std::string(64, '\0');
}

}  // namespace testing_support
