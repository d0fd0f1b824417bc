// The player's files under a long run of launches and of kills, with the real runner: every
// launch is counted in both files, and a run killed at any moment (start-up, a save on
// suspend, a rename) leaves files that parse, counts that never go back and, after the next
// launch, no temporary file. The runner is started directly (no shell) and waited for in a
// tight loop, so the whole soak stays well under a minute in the sanitizer build.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/storage/json_reader.hpp"
#include "runner_process.hpp"
#include "support/engine_fixture.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::launchRunner;
using testing_support::spawnRunner;
using testing_support::waitForRunner;

constexpr int kLaunches = 300;
constexpr int kKills = 300;

struct Counts {
    int64_t data = 0;   // data.json's numLaunch
    int64_t state = 0;  // state.json's numLaunch
};

// Both counts, or a test failure when either file is missing or does not parse to an object.
std::optional<Counts> readCounts(const fs::path& dataDir) {
    auto countIn = [](const fs::path& file) -> std::optional<int64_t> {
        std::ifstream in(file, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        auto j = engine::parseJson(text);
        if (!j || !j->is_object()) {
            ADD_FAILURE() << file << " does not parse: " << text.substr(0, 200);
            return std::nullopt;
        }
        auto n = j->find("numLaunch");
        if (n == j->end() || !n->is_number_integer()) {
            ADD_FAILURE() << file << " has no launch count: " << text.substr(0, 200);
            return std::nullopt;
        }
        return n->get<int64_t>();
    };
    auto data = countIn(dataDir / "documents/data.json");
    auto state = countIn(dataDir / "application-support/state.json");
    if (!data || !state) return std::nullopt;
    return Counts{*data, *state};
}

// The temporary files a write leaves when it dies before its rename.
int tempFiles(const fs::path& dataDir) {
    int n = 0;
    for (const char* sub : {"documents", "application-support", "temporary"}) {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(dataDir / sub, ec))
            if (entry.path().filename().string().find(".tmp-") != std::string::npos) ++n;
    }
    return n;
}

TEST(Soak, EveryLaunchIsCountedInBothFiles) {
    testing_support::TempDir dir;
    ASSERT_EQ(launchRunner(dir.path()), 0);
    const auto before = readCounts(dir.path());
    ASSERT_TRUE(before);
    for (int i = 0; i < kLaunches; ++i) ASSERT_EQ(launchRunner(dir.path()), 0) << "launch " << i;
    const auto after = readCounts(dir.path());
    ASSERT_TRUE(after);
    EXPECT_EQ(after->data - before->data, kLaunches);
    EXPECT_EQ(after->state - before->state, kLaunches);
    EXPECT_EQ(tempFiles(dir.path()), 0);
}

TEST(Soak, KillsDuringSuspendsAndResumesLoseNothing) {
    testing_support::TempDir dir;
    // Every suspend saves both files, so a run is mostly writes and renames.
    const fs::path script = dir.path() / "suspends.jsonl";
    {
        std::ofstream out(script);
        for (int i = 0; i < 5; ++i)
            out << "{\"at\": " << 10 + i * 20 << ", \"system\": \"suspend\"}\n"
                << "{\"at\": " << 20 + i * 20 << ", \"system\": \"resume\"}\n";
    }
    const fs::path data = dir.path() / "data";
    fs::create_directories(data);
    ASSERT_EQ(launchRunner(data), 0);
    auto last = readCounts(data);
    ASSERT_TRUE(last);

    // How long a whole run takes here, so that the kills land anywhere in one.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(waitForRunner(spawnRunner(data, {"--script", script.string()})), 0);
    const auto runUs =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    last = readCounts(data);
    ASSERT_TRUE(last);

    std::mt19937 rng(20261227);
    std::uniform_int_distribution<int64_t> delay(0, runUs.count());
    int killedWithTemp = 0;
    for (int i = 0; i < kKills; ++i) {
        const pid_t pid = spawnRunner(data, {"--script", script.string()});
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(rng)));
        ::kill(pid, SIGKILL);
        waitForRunner(pid);
        if (tempFiles(data) > 0) ++killedWithTemp;
        const auto now = readCounts(data);
        ASSERT_TRUE(now) << "after kill " << i;
        EXPECT_GE(now->data, last->data) << "after kill " << i;
        EXPECT_GE(now->state, last->state) << "after kill " << i;
        last = now;
    }
    // The next whole launch clears what the kills left.
    ASSERT_EQ(launchRunner(data), 0);
    EXPECT_EQ(tempFiles(data), 0);
    const auto end = readCounts(data);
    ASSERT_TRUE(end);
    EXPECT_GT(end->data, last->data);
    EXPECT_GT(end->state, last->state);
    std::cout << kKills << " kills, " << killedWithTemp << " left a temporary file behind; a whole run took "
              << runUs.count() / 1000 << " ms\n";
}

}  // namespace
