#include "engine/storage/folder_lock.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <utility>

#include "support/engine_fixture.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Whether another process could take the lock now (a fork shares our descriptors, so the
// question is asked by a fresh open in a child).
bool freeForAnotherProcess(const fs::path& folder) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        FolderLockFailure failure;
        ::_exit(lockFolder(folder, &failure) ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(FolderLockTest, HeldUntilTheLastOwnerGoes) {
    testing_support::TempDir dir;
    FolderLockFailure failure;
    auto first = lockFolder(dir.path(), &failure);
    ASSERT_TRUE(first) << failure.message;
    EXPECT_EQ(first->file(), dir.path() / ".lock");

    auto second = lockFolder(dir.path(), &failure);
    EXPECT_FALSE(second);
    EXPECT_EQ(failure.kind, FolderLockFailure::Kind::Held);
    EXPECT_EQ(failure.message, (dir.path() / ".lock").string() + " is locked by another program");
    EXPECT_FALSE(freeForAnotherProcess(dir.path()));

    // A move hands the lock over; only the last owner's end releases it.
    FolderLock moved = std::move(*first);
    first.reset();
    EXPECT_FALSE(freeForAnotherProcess(dir.path()));
    { FolderLock gone = std::move(moved); }
    EXPECT_TRUE(freeForAnotherProcess(dir.path()));
    EXPECT_TRUE(lockFolder(dir.path(), &failure));
}

TEST(FolderLockTest, AFolderThatCannotHoldTheLockFileFails) {
    testing_support::TempDir dir;
    FolderLockFailure failure;
    EXPECT_FALSE(lockFolder(dir.path() / "missing", &failure));
    EXPECT_EQ(failure.kind, FolderLockFailure::Kind::Failed);
    EXPECT_EQ(failure.message,
              "cannot lock " + (dir.path() / "missing/.lock").string() + ": No such file or directory");
}

}  // namespace
}  // namespace engine
