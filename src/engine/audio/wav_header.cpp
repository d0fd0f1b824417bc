/*
 * Steps through a file's RIFF chunks by seeking from one chunk header to the next, gathers the
 * format and data fields into a WavHeader, then judges them together after the walk. Only a
 * truncated format chunk is refused during the walk itself. The walk ends at the first data chunk,
 * so the format chunk has to come before it. Later checks lean on earlier ones: the rate is
 * bounded before it is narrowed, and the block size is proved nonzero before anything is divided
 * by it.
 */
#include "engine/audio/wav_header.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <system_error>

namespace engine {

namespace {

constexpr int kMaxChannels = 8;
constexpr uint32_t kMinRate = 1000;
constexpr uint32_t kMaxRate = 384000;
// Far more chunks than any sound file has: a file of tiny chunks is not walked for long.
constexpr int kMaxChunks = 4096;

// The casts keep the shifts unsigned, since a top byte of 0x80 or more would reach the sign bit of
// a promoted int. Bytes 44 AC 00 00 give 44100.
uint32_t le32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t le16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

bool namedWav(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    // The lambda takes unsigned char because tolower is undefined for negative values, which a
    // plain char from a non-ASCII name can have.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".wav";
}

SoundFileCheck refuse(std::string why) {
    return {.ok = false, .why = std::move(why), .wav = std::nullopt};
}

// Whether the sample size fits the encoding; false for an encoding the decoder does not know.
bool bitsFit(uint16_t format, int bits) {
    constexpr uint16_t kPcm = 1, kMsAdpcm = 2, kFloat = 3, kALaw = 6, kMuLaw = 7, kImaAdpcm = 0x11;
    if (format == kPcm) return bits == 8 || bits == 16 || bits == 24 || bits == 32;
    if (format == kFloat) return bits == 32 || bits == 64;
    if (format == kMsAdpcm || format == kImaAdpcm) return bits == 4;
    if (format == kALaw || format == kMuLaw) return bits == 8;
    return false;
}

}  // namespace

SoundFileCheck checkSoundFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return refuse("cannot be opened");
    std::error_code ec;
    uint64_t size = std::filesystem::file_size(file, ec);
    if (ec) return refuse("cannot be sized");

    std::array<unsigned char, 12> riff{};
    in.read(reinterpret_cast<char*>(riff.data()), riff.size());
    bool magic = in.gcount() == 12 && std::equal(riff.begin(), riff.begin() + 4, "RIFF") &&
                 std::equal(riff.begin() + 8, riff.end(), "WAVE");
    if (!magic) {
        if (namedWav(file)) return refuse("not a RIFF WAVE file");
        // The default result is ok with no wav, which passes the file on as another format.
        return {};
    }

    WavHeader h;
    uint32_t rate = 0;
    bool haveFormat = false, haveData = false;
    uint64_t at = 12;
    // Sums are 64-bit, so 32-bit chunk sizes added over the whole walk cannot wrap round and send
    // it backwards.
    for (int n = 0; n < kMaxChunks && at + 8 <= size && !haveData; ++n) {
        std::array<unsigned char, 8> head{};
        in.seekg(static_cast<std::streamoff>(at));
        in.read(reinterpret_cast<char*>(head.data()), head.size());
        if (in.gcount() != 8) break;
        uint64_t claimed = le32(head.data() + 4);
        uint64_t body = at + 8;
        if (std::equal(head.begin(), head.begin() + 4, "fmt ")) {
            if (claimed < 16 || body + 16 > size) return refuse("its format chunk is cut short");
            // 26 bytes reach just past the two encoding bytes at offset 24; a plain 16-byte chunk
            // fills only the front.
            std::array<unsigned char, 26> f{};
            in.read(reinterpret_cast<char*>(f.data()),
                    static_cast<std::streamsize>(std::min<uint64_t>(claimed, f.size())));
            h.format = le16(f.data());
            h.channels = le16(f.data() + 2);
            rate = le32(f.data() + 4);
            h.blockAlign = le16(f.data() + 12);
            h.bitsPerSample = le16(f.data() + 14);
            // WAVE_FORMAT_EXTENSIBLE names its encoding in the first bytes of a GUID.
            if (h.format == 0xfffe && claimed >= 26 && in.gcount() >= 26) h.format = le16(f.data() + 24);
            haveFormat = true;
        } else if (std::equal(head.begin(), head.begin() + 4, "data")) {
            h.dataChunkAt = at;
            h.claimedDataBytes = claimed;
            // The loop condition guarantees body <= size, so the subtraction cannot underflow.
            // With body at 44 in a 1044-byte file, a claim of 0xFFFFFFFF becomes 1000.
            h.dataBytes = std::min(claimed, size - body);
            haveData = true;
        }
        // A 5-byte chunk at 12 has its body at 20, so the next header is at 26.
        at = body + claimed + (claimed & 1);  // chunks are padded to even sizes
    }

    if (!haveFormat) return refuse("it has no format chunk");
    if (h.channels < 1 || h.channels > kMaxChannels)
        return refuse("it claims " + std::to_string(h.channels) + " channels");
    if (rate < kMinRate || rate > kMaxRate)
        return refuse("it claims a rate of " + std::to_string(rate) + " Hz");
    h.rate = static_cast<int>(rate);
    if (!bitsFit(h.format, h.bitsPerSample))
        return refuse("it claims " + std::to_string(h.bitsPerSample) + "-bit samples in encoding " +
                      std::to_string(h.format));
    // In these encodings a block is exactly one sample frame: 2 channels of 16 bits make 4 bytes.
    // ADPCM blocks pack many frames, so they need only a nonzero size and get no duration.
    bool linear = h.format == 1 || h.format == 3 || h.format == 6 || h.format == 7;
    if (h.blockAlign == 0 || (linear && h.blockAlign != h.channels * h.bitsPerSample / 8))
        return refuse("its block size " + std::to_string(h.blockAlign) + " does not fit its samples");
    if (!haveData) return refuse("it has no data chunk");
    if (h.dataBytes < static_cast<uint64_t>(h.blockAlign)) return refuse("it holds no samples");
    if (linear) {
        // Integer division drops a partial last frame: 10 bytes in blocks of 4 count as 2 frames.
        double frames = static_cast<double>(h.dataBytes / static_cast<uint64_t>(h.blockAlign));
        h.durationMs = frames * 1000.0 / h.rate;
    }
    return {.ok = true, .why = {}, .wav = h};
}

}  // namespace engine
