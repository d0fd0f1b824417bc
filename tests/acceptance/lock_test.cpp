// One run at a time on a data folder: a second run while the first holds the folder stops
// with exit code 2 and one line, before it reads or writes anything; launches started in
// pairs are each counted exactly once, by the run that went ahead.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/storage/json_reader.hpp"
#include "runner_process.hpp"
#include "support/app_harness.hpp"

namespace {

namespace fs = std::filesystem;

// One short headless launch on the folder: its exit code and what it printed.
std::pair<int, std::string> runOn(const fs::path& dataDir) {
    return testing_support::runGame("--headless --run-ms 1 --data-dir " + dataDir.string());
}

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

int64_t launchCount(const fs::path& dataDir) {
    auto j = engine::parseJson(bytesOf(dataDir / "documents/data.json"));
    return j && j->is_object() ? j->value("numLaunch", int64_t{-1}) : -1;
}

TEST(DataFolderLock, ASecondRunStopsWhileTheFirstHoldsTheFolder) {
    testing_support::AppHarness harness;
    ASSERT_NE(harness.launch(), nullptr);
    harness.game().advance(100);
    const std::string data = bytesOf(harness.dataDir() / "documents/data.json");
    // A temporary file of the first run's, as a save in flight leaves it for a moment.
    const fs::path inFlight = harness.dataDir() / "application-support/.state.json.tmp-AbC123";
    std::ofstream(inFlight) << "{}";

    auto [code, out] = runOn(harness.dataDir());
    EXPECT_EQ(code, 2) << out;
    EXPECT_EQ(out, "scratch-game: the data folder " + harness.dataDir().string() +
                       " is in use by another run of the game\n");
    EXPECT_EQ(bytesOf(harness.dataDir() / "documents/data.json"), data);
    EXPECT_TRUE(fs::exists(inFlight));

    // The lock goes with the run that held it.
    harness.quit();
    auto [after, afterOut] = runOn(harness.dataDir());
    EXPECT_EQ(after, 0) << afterOut;
    EXPECT_FALSE(fs::exists(inFlight));
}

TEST(DataFolderLock, LaunchesInPairsAreEachCountedOnce) {
    testing_support::TempDir dir;
    ASSERT_EQ(testing_support::launchRunner(dir.path()), 0);
    const int64_t before = launchCount(dir.path());
    int ran = 0;
    for (int pair = 0; pair < 20; ++pair) {
        const pid_t a = testing_support::spawnRunner(dir.path(), {"--run-ms", "1"});
        const pid_t b = testing_support::spawnRunner(dir.path(), {"--run-ms", "1"});
        for (pid_t pid : {a, b}) {
            const int code = testing_support::waitForRunner(pid);
            EXPECT_TRUE(code == 0 || code == 2) << code;
            if (code == 0) ++ran;
        }
    }
    EXPECT_GE(ran, 20);
    EXPECT_EQ(launchCount(dir.path()) - before, ran);
}

}  // namespace
