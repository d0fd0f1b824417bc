/*
 * Opens a path, judges what was opened through its descriptor, and reads it to the end in pieces
 * under a byte cap. readRegularFile goes through openRegularFile, so both apply the same checks
 * before a byte is read. On success the descriptor passes to the caller; on a failure after
 * opening it is closed before the error text is built.
 */
#include "engine/storage/file_reader.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

namespace engine {

namespace {

std::string errnoText(int err) {
    return std::error_code(err, std::generic_category()).message();
}

// From 1048576 bytes up the size prints as MB with one decimal, below that as an exact count:
// 4194304 gives "4.0 MB", 1048575 gives "1048575 bytes".
std::string sizeText(std::size_t bytes) {
    if (bytes >= (std::size_t{1} << 20)) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1 << 20));
        return text;
    }
    return std::to_string(bytes) + " bytes";
}

std::string kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "it is a folder";
    if (S_ISFIFO(mode)) return "it is a named pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device";
    if (S_ISSOCK(mode)) return "it is a socket";
    return "it is not a regular file";
}

void setError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

std::string tooLarge(const std::filesystem::path& path, std::size_t size, std::size_t maxBytes) {
    return "cannot read " + path.string() + ": " + sizeText(size) + " is more than the " +
           sizeText(maxBytes) + " such a file may be";
}

}  // namespace

std::optional<OpenedFile> openRegularFile(const std::filesystem::path& path, std::size_t maxBytes,
                                          std::string* error) {
    // Cleared first, so that text left from an earlier call cannot make a missing file look like a
    // failure.
    setError(error, {});
    // Non-blocking, so that a named pipe with no writer answers at once instead of waiting.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int err = errno;
        // ENOTDIR means a parent in the path is not a folder, so the file cannot exist either and
        // counts as missing.
        if (err == ENOENT || err == ENOTDIR) return std::nullopt;
        setError(error, "cannot open " + path.string() + ": " + errnoText(err));
        return std::nullopt;
    }
    struct stat st {};
    // Asked of the descriptor rather than the path, so the answer holds for the file that will be
    // read even if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0) {
        // Kept before close, which may overwrite errno.
        const int err = errno;
        ::close(fd);
        setError(error, "cannot read " + path.string() + ": " + errnoText(err));
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        setError(error, "cannot read " + path.string() + ": " + kindOf(st.st_mode));
        return std::nullopt;
    }
    const auto size = static_cast<std::size_t>(st.st_size);
    if (size > maxBytes) {
        ::close(fd);
        setError(error, tooLarge(path, size, maxBytes));
        return std::nullopt;
    }
    return OpenedFile{fd, size};
}

std::optional<std::string> readRegularFile(const std::filesystem::path& path, std::size_t maxBytes,
                                           std::string* error) {
    auto opened = openRegularFile(path, maxBytes, error);
    if (!opened) return std::nullopt;
    std::string bytes;
    bytes.reserve(opened->size);
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(opened->fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(opened->fd);
            setError(error, "cannot read " + path.string() + ": " + errnoText(err));
            return std::nullopt;
        }
        if (n == 0) break;
        // The file may grow while it is read: the cap holds for what is read, not what was stated.
        if (bytes.size() + static_cast<std::size_t>(n) > maxBytes) {
            ::close(opened->fd);
            // The size named here is what had been read when the cap was passed, not the size of
            // the whole file.
            setError(error, tooLarge(path, bytes.size() + static_cast<std::size_t>(n), maxBytes));
            return std::nullopt;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(opened->fd);
    return bytes;
}

}  // namespace engine
