// Image headers are read before anything decodes: a small file that claims a huge picture, a
// damaged header, or something that is no image file at all is refused with one line.
#include "engine/storage/image_header.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "support/engine_fixture.hpp"
#include "support/png_bytes.hpp"

namespace engine {
namespace {

// The signature and an IHDR chunk: all a reader needs to know the size.
std::string pngClaiming(uint32_t width, uint32_t height) {
    return std::string("\x89PNG\r\n\x1a\n", 8) + testing_support::pngBe32(13) + "IHDR" +
           testing_support::pngBe32(width) + testing_support::pngBe32(height) +
           std::string("\x08\x06\x00\x00\x00", 5) + testing_support::pngBe32(0);
}

// Start of image, an APP0 segment to hop over, then a baseline frame header.
std::string jpegClaiming(uint16_t width, uint16_t height) {
    auto be16 = [](uint16_t v) { return std::string{static_cast<char>(v >> 8), static_cast<char>(v)}; };
    return std::string("\xFF\xD8", 2) + "\xFF\xE0" + be16(16) + std::string(14, 'J') + "\xFF\xFF" +
           "\xFF\xC0" + be16(17) + std::string(1, 8) + be16(height) + be16(width) + std::string(10, 0);
}

TEST(ImageHeader, SizesAreReadAndHugeOrDamagedImagesRefused) {
    testing_support::TempDir dir;
    struct Case {
        const char* name;
        std::string bytes;
        int64_t width;     // 0: refused
        const char* says;  // in the refusal
    };
    const Case cases[] = {
        {"small.png", pngClaiming(640, 480), 640, ""},
        {"edge.png", pngClaiming(16384, 4096), 16384, ""},
        {"small.jpg", jpegClaiming(1024, 768), 1024, ""},
        {"twenty-thousand.png", pngClaiming(20000, 20000), 0, "claims 20000 by 20000 pixels, more than"},
        {"squared.png", pngClaiming(65535, 65535), 0, "claims 65535 by 65535 pixels"},
        {"wide.png", pngClaiming(16385, 1), 0, "claims 16385 by 1 pixels"},
        {"many.png", pngClaiming(16384, 16384), 0, "more than an image may be"},
        {"huge.jpg", jpegClaiming(60000, 60000), 0, "claims 60000 by 60000 pixels"},
        {"empty.png", pngClaiming(0, 10), 0, "claims 0 by 10 pixels"},
        {"cut.png", pngClaiming(10, 10).substr(0, 20), 0, "PNG header is damaged"},
        {"cut.jpg", jpegClaiming(10, 10).substr(0, 12), 0, "JPEG header is damaged"},
        {"text.png", "not an image at all", 0, "not a PNG or JPEG"},
    };
    for (const Case& c : cases) {
        const auto file = dir.path() / c.name;
        std::ofstream(file, std::ios::binary) << c.bytes;
        std::string error;
        auto header = readImageHeader(file, &error);
        if (c.width) {
            ASSERT_TRUE(header) << c.name << ": " << error;
            EXPECT_EQ(header->width, c.width) << c.name;
            continue;
        }
        EXPECT_FALSE(header) << c.name;
        EXPECT_NE(error.find("refusing the image " + file.string()), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    // Not regular files: refused without reading a byte; a missing one says nothing.
    ASSERT_EQ(::mkfifo((dir.path() / "pipe.png").c_str(), 0644), 0);
    for (const char* file : {"/dev/zero", "pipe.png", "."}) {
        std::string error;
        EXPECT_FALSE(readImageHeader(dir.path() / file, &error)) << file;
        EXPECT_NE(error.find("it is a"), std::string::npos) << error;
    }
    std::string error = "stale";
    EXPECT_FALSE(readImageHeader(dir.path() / "missing.png", &error));
    EXPECT_EQ(error, "");
}

}  // namespace
}  // namespace engine
