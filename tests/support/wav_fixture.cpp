#include "support/wav_fixture.hpp"

#include <fstream>
#include <vector>

namespace testing_support {

void writeWav(const std::filesystem::path& file, int ms) {
    const uint32_t rate = 44100, frames = rate * static_cast<uint32_t>(ms) / 1000;
    writeWav(file, WavSpec{.dataBytes = frames * 2});
}

void writeWav(const std::filesystem::path& file, const WavSpec& spec) {
    const uint16_t block =
        spec.blockAlign.value_or(static_cast<uint16_t>(spec.channels * spec.bitsPerSample / 8));
    const uint32_t claimed = spec.claimedDataBytes.value_or(spec.dataBytes);
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out << "RIFF";
    u32(spec.dataChunk ? 36 + claimed : 28);
    out << "WAVEfmt ";
    u32(16);
    u16(spec.format);
    u16(spec.channels);
    u32(spec.rate);
    u32(spec.rate * block);
    u16(block);
    u16(spec.bitsPerSample);
    if (!spec.dataChunk) return;
    out << "data";
    u32(claimed);
    std::vector<char> silence(spec.dataBytes, 0);
    out.write(silence.data(), static_cast<std::streamsize>(silence.size()));
}

}  // namespace testing_support
