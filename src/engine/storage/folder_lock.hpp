// An advisory lock on a folder for the length of a run: flock on a lock file inside it, so
// that two programs working on the same player's files cannot interleave their reads and
// writes. The lock goes when the FolderLock goes (or the process dies, however it dies: the
// kernel drops a flock with its last descriptor, so a killed run never leaves the folder
// locked). FolderLock owns the descriptor and moves, never copies.
// Nothing throws. lockFolder answers the lock, or nullopt with the reason: Held when another
// open of the lock file (another process, or another lock in this one) has it, Failed when the
// lock file cannot be made or locked at all.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace engine {

class FolderLock {
  public:
    // The lock file is never removed: removing it while a second program waits on it would let
    // a third one lock a new file of the same name, and both would think they were alone.
    static constexpr const char* kFileName = ".lock";

    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&& other) noexcept;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock();

    const std::filesystem::path& file() const { return m_file; }

  private:
    friend struct FolderLocking;
    FolderLock(int fd, std::filesystem::path file) : m_fd(fd), m_file(std::move(file)) {}

    int m_fd = -1;
    std::filesystem::path m_file;
};

struct FolderLockFailure {
    enum class Kind { Held, Failed };
    Kind kind = Kind::Failed;
    std::string message;  // one line naming the lock file and why
};

// Takes the lock on folder/.lock without waiting; the folder must exist.
[[nodiscard]] std::optional<FolderLock> lockFolder(const std::filesystem::path& folder,
                                                   FolderLockFailure* failure);

}  // namespace engine
