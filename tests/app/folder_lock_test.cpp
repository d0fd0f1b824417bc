// A data folder whose lock cannot be taken, for whatever reason, stops the app before it
// touches the player's files, as a held lock does. The read-only folder only means something
// to an ordinary user (root writes anywhere): CI runs this suite again as one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "app/game_app.hpp"
#include "support/engine_fixture.hpp"

namespace {

namespace fs = std::filesystem;

struct OddLock {
    const char* name;
    std::function<void(const fs::path& dataDir)> make;
    const char* reason;
};

TEST(FolderLockTest, TheAppStopsWhenTheLockCannotBeTaken) {
    const OddLock cases[] = {
        {"a folder in its place", [](const fs::path& d) { fs::create_directories(d / ".lock"); },
         "Is a directory"},
        {"a dangling link in its place",
         [](const fs::path& d) { fs::create_symlink(d / "nowhere", d / ".lock"); },
         "Too many levels of symbolic links"},
        // The player's folders are there and writable; only the data folder itself is not.
        {"a read-only data folder with writable folders inside",
         [](const fs::path& d) {
             for (const char* sub : {"documents", "application-support", "temporary"})
                 fs::create_directories(d / sub);
             fs::permissions(d, fs::perms::owner_read | fs::perms::owner_exec);
         },
         "Permission denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool readOnly = std::string(c.reason) == "Permission denied";
        if (readOnly && ::geteuid() == 0) {
            std::printf("[ SKIP CASE ] %s: root writes into read-only folders\n", c.name);
            continue;
        }
        testing_support::TempDir dir;
        c.make(dir.path());
        app::RunOptions options;
        options.headless = true;
        options.dataDir = dir.path();
        options.resources = SCRATCH_RESOURCE_DIR;
        std::string error;
        std::vector<std::string> console;
        auto game =
            app::GameApp::create(options, &error, [&](const std::string& l) { console.push_back(l); });
        fs::permissions(dir.path(), fs::perms::owner_all);
        EXPECT_EQ(game, nullptr);
        EXPECT_EQ(error, "cannot lock " + (dir.path() / ".lock").string() + ": " + c.reason +
                             "; the game runs only with its data folder locked");
        EXPECT_TRUE(console.empty());
        EXPECT_FALSE(fs::exists(dir.path() / "documents/data.json"));
        EXPECT_FALSE(fs::exists(dir.path() / "application-support/state.json"));
    }
}

}  // namespace
