// The header of a sound file, read before the file reaches the mixer's decoder. The decoder
// trusts a WAV's header: a WAV that claims no channels divides by zero while its length is
// measured, and one that claims gigabytes of samples it does not hold reports a length of
// hours. Both backends ask checkSoundFile first and refuse what it refuses.
//
// A file is taken for a WAV when it starts with a RIFF/WAVE header or its name ends in ".wav"
// (any case). A WAV is refused for: no RIFF/WAVE header, no format or data chunk, a channel
// count outside 1..8, a rate outside 1 kHz..384 kHz, a sample size or block size that does not
// fit its encoding, no whole sample frame of data. A data chunk that claims more than the file
// holds is taken at the size the file really has (recorders that stream to disk leave such
// headers). Other formats are not read here: they go to the decoder as they are.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace engine {

struct WavHeader {
    uint16_t format = 0;  // 1 PCM, 3 float, or a compressed format the decoder knows
    int channels = 0;
    int rate = 0;
    int bitsPerSample = 0;
    int blockAlign = 0;
    uint64_t dataChunkAt = 0;       // file offset of the data chunk's "data" tag
    uint64_t claimedDataBytes = 0;  // as the header says
    uint64_t dataBytes = 0;         // as the file holds
    // One play's length from the samples really there; nullopt for a compressed encoding.
    std::optional<double> durationMs;
};

struct SoundFileCheck {
    bool ok = true;
    std::string why;               // why it is refused
    std::optional<WavHeader> wav;  // set for a WAV that passes
};

SoundFileCheck checkSoundFile(const std::filesystem::path& file);

}  // namespace engine
