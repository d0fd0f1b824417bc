// Starts the real runner as a child process, directly (no shell), for the tests that need
// several runs at once or many in a row: the data folder lock and the soak.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace testing_support {

// Starts the runner headless on the data folder with its output thrown away; the process id,
// or -1 when it cannot be started.
inline pid_t spawnRunner(const std::filesystem::path& dataDir, const std::vector<std::string>& extra) {
    std::vector<std::string> args = {SCRATCH_GAME_BIN, "--headless", "--data-dir", dataDir.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The exit code, or -1 when the process died of a signal.
inline int waitForRunner(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs the runner with the arguments through the shell (so a test can redirect or pass odd
// paths) and returns its exit code, or -1, and everything it printed.
inline std::pair<int, std::string> runGame(const std::string& args) {
    std::string cmd = std::string(SCRATCH_GAME_BIN) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return {-1, ""};
    std::string out;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) out += buf;
    int status = pclose(p);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// One whole launch that ends at once.
inline int launchRunner(const std::filesystem::path& dataDir) {
    const pid_t pid = spawnRunner(dataDir, {"--run-ms", "1"});
    return pid < 0 ? -1 : waitForRunner(pid);
}

}  // namespace testing_support
