// Sound fixtures for tests: WAV files written by hand, a silent 16-bit mono one of a known
// length, or one whose header says whatever a test needs (hostile headers included).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace testing_support {

// 44.1 kHz; creates the folder when needed.
void writeWav(const std::filesystem::path& file, int ms);

// Every header field as written; the data chunk holds dataBytes of silence whatever it claims.
struct WavFields {
    uint16_t format = 1;  // PCM
    uint16_t channels = 1;
    uint32_t rate = 44100;
    uint16_t bitsPerSample = 16;
    std::optional<uint16_t> blockAlign;        // default: channels * bits / 8
    uint32_t dataBytes = 88200;                // half a second
    std::optional<uint32_t> claimedDataBytes;  // default: dataBytes
    bool dataChunk = true;
};
void writeWav(const std::filesystem::path& file, const WavFields& fields);

}  // namespace testing_support
