#include "engine/storage/folder_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace engine {

struct FolderLocking {
    static FolderLock make(int fd, std::filesystem::path file) { return FolderLock(fd, std::move(file)); }
};

FolderLock::FolderLock(FolderLock&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_file(std::move(other.m_file)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_file = std::move(other.m_file);
    }
    return *this;
}

FolderLock::~FolderLock() {
    // Closing the last descriptor of the open file drops the flock.
    if (m_fd >= 0) ::close(m_fd);
}

std::optional<FolderLock> lockFolder(const std::filesystem::path& folder, FolderLockFailure* failure) {
    const std::filesystem::path file = folder / FolderLock::kFileName;
    auto fail = [&](FolderLockFailure::Kind kind, const std::string& why) -> std::optional<FolderLock> {
        if (failure) *failure = {kind, why};
        return std::nullopt;
    };
    // O_CLOEXEC: a program we start (the URL opener) must not keep the folder locked after we go.
    // O_NOFOLLOW: a link planted in place of the lock file is not ours to create or lock.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0666);
    if (fd < 0) {
        const int err = errno;
        return fail(
            FolderLockFailure::Kind::Failed,
            "cannot lock " + file.string() + ": " + std::error_code(err, std::generic_category()).message());
    }
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK)
            return fail(FolderLockFailure::Kind::Held, file.string() + " is locked by another program");
        return fail(
            FolderLockFailure::Kind::Failed,
            "cannot lock " + file.string() + ": " + std::error_code(err, std::generic_category()).message());
    }
    return FolderLocking::make(fd, file);
}

}  // namespace engine
