#include "engine/storage/image_header.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "engine/storage/file_reader.hpp"

namespace engine {

namespace {

// Closes the descriptor on every way out.
class Fd {
  public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() { ::close(m_fd); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

    // Exactly size bytes at offset, or false.
    bool readAt(std::uint64_t offset, unsigned char* out, std::size_t size) const {
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = ::pread(m_fd, out + done, size - done, static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

  private:
    int m_fd;
};

std::uint32_t be32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}
std::uint32_t be16(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 8) | p[1];
}

std::optional<ImageHeader> pngHeader(const Fd& fd) {
    // The signature, then the IHDR chunk, which must come first: length 13, width, height.
    std::array<unsigned char, 24> head{};
    if (!fd.readAt(0, head.data(), head.size())) return std::nullopt;
    if (be32(&head[8]) != 13 || !std::equal(head.begin() + 12, head.begin() + 16, "IHDR"))
        return std::nullopt;
    return ImageHeader{ImageHeader::Format::Png, be32(&head[16]), be32(&head[20])};
}

bool isStartOfFrame(unsigned char marker) {
    // SOF0..SOF15, less DHT (C4), JPG (C8) and DAC (CC), which share the range.
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

std::optional<ImageHeader> jpegHeader(const Fd& fd, std::size_t fileSize) {
    // Segments follow the start marker, each "FF xx" and a length that counts itself; the
    // frame header carries the size. Hop from length to length without reading the data.
    std::uint64_t at = 2;
    for (int segments = 0; segments < 4096 && at + 4 <= fileSize; ++segments) {
        unsigned char mark[2];
        if (!fd.readAt(at, mark, 2) || mark[0] != 0xFF) return std::nullopt;
        if (mark[1] == 0xFF) {  // fill byte before a marker
            ++at;
            continue;
        }
        if (mark[1] == 0x01 || (mark[1] >= 0xD0 && mark[1] <= 0xD8)) {  // markers without a length
            at += 2;
            continue;
        }
        if (mark[1] == 0xD9 || mark[1] == 0xDA) return std::nullopt;  // image data before any frame
        unsigned char segment[7];
        if (!fd.readAt(at + 2, segment, 2)) return std::nullopt;
        const std::uint32_t length = be16(segment);
        if (length < 2) return std::nullopt;
        if (isStartOfFrame(mark[1])) {
            if (length < 7 || !fd.readAt(at + 2, segment, 7)) return std::nullopt;
            return ImageHeader{ImageHeader::Format::Jpeg, be16(&segment[5]), be16(&segment[3])};
        }
        at += 2 + length;
    }
    return std::nullopt;
}

}  // namespace

std::optional<ImageHeader> readImageHeader(const std::filesystem::path& file, std::string* error) {
    if (error) error->clear();
    auto opened = openRegularFile(file, ImageLimits::kMaxFileBytes, error);
    if (!opened) return std::nullopt;
    const Fd fd(opened->fd);
    auto refuse = [&](const std::string& why) -> std::optional<ImageHeader> {
        if (error) *error = "refusing the image " + file.string() + ": " + why;
        return std::nullopt;
    };

    unsigned char magic[8] = {};
    const bool hasMagic = fd.readAt(0, magic, sizeof magic);
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::optional<ImageHeader> header;
    if (hasMagic && std::equal(std::begin(kPng), std::end(kPng), magic)) {
        header = pngHeader(fd);
        if (!header) return refuse("its PNG header is damaged");
    } else if (hasMagic && magic[0] == 0xFF && magic[1] == 0xD8 && magic[2] == 0xFF) {
        header = jpegHeader(fd, opened->size);
        if (!header) return refuse("its JPEG header is damaged");
    } else {
        return refuse("it is not a PNG or JPEG image");
    }

    const std::string size = std::to_string(header->width) + " by " + std::to_string(header->height);
    if (header->width <= 0 || header->height <= 0) return refuse("it claims " + size + " pixels");
    if (header->width > ImageLimits::kMaxSide || header->height > ImageLimits::kMaxSide ||
        header->width * header->height > ImageLimits::kMaxPixels) {
        return refuse("it claims " + size + " pixels, more than an image may be (" +
                      std::to_string(ImageLimits::kMaxSide) + " a side, 64 megapixels)");
    }
    return header;
}

}  // namespace engine
