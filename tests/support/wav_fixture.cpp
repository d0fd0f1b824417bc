/*
 * Writes a canonical 44-byte WAV header field by field and then silence. The overload taking a
 * length turns it into a byte count and leaves the writing to the one taking WavFields.
 */
#include "support/wav_fixture.hpp"

#include <fstream>
#include <vector>

namespace testing_support {

void writeWav(const std::filesystem::path& file, int ms) {
    // Two bytes per mono frame: 500 ms gives 22050 frames and 44100 bytes. The product is 32-bit,
    // so ms may go up to 97391.
    const uint32_t rate = 44100, frames = rate * static_cast<uint32_t>(ms) / 1000;
    writeWav(file, WavFields{.dataBytes = frames * 2});
}

void writeWav(const std::filesystem::path& file, const WavFields& fields) {
    const uint16_t block =
        fields.blockAlign.value_or(static_cast<uint16_t>(fields.channels * fields.bitsPerSample / 8));
    const uint32_t claimed = fields.claimedDataBytes.value_or(fields.dataBytes);
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out << "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE" and 24 for the format chunk
    // make 28, and the data chunk's header adds 8.
    u32(fields.dataChunk ? 36 + claimed : 28);
    out << "WAVEfmt ";
    u32(16);
    u16(fields.format);
    u16(fields.channels);
    u32(fields.rate);
    u32(fields.rate * block);
    u16(block);
    u16(fields.bitsPerSample);
    if (!fields.dataChunk) return;
    out << "data";
    u32(claimed);
    std::vector<char> silence(fields.dataBytes, 0);
    out.write(silence.data(), static_cast<std::streamsize>(silence.size()));
}

}  // namespace testing_support
