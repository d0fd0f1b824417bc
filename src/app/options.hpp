// The runner's command line:
//   scratch-game [--headless] [--device NAME|FILE] [--resources DIR] [--data-dir DIR] [--run-ms MS]
//                [--script FILE] [--screenshot FILE] [--dump-tree FILE] [--seed N]
//                [--audio-log FILE] [--analytics-log FILE] [--say TEXT]
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace app {

struct RunOptions {
    bool headless = false;
    std::string device = "simulator";
    std::filesystem::path resources;
    std::optional<std::filesystem::path> dataDir;
    std::optional<double> runMs;
    std::optional<std::filesystem::path> script;
    std::optional<std::filesystem::path> screenshot;
    std::optional<std::filesystem::path> dumpTree;
    std::optional<uint64_t> seed;
    // Every audio call of the run, one JSON object a line, written when the run ends.
    std::optional<std::filesystem::path> audioLog;
    // Every analytics call of the run (events, screen views), one JSON object a line, written
    // when the run ends.
    std::optional<std::filesystem::path> analyticsLog;
    // Spoken through the speech engine once it is ready.
    std::optional<std::string> say;
};

struct UsageError {
    std::string message;  // one line
};

std::variant<RunOptions, UsageError> parseOptions(const std::vector<std::string>& args,
                                                  std::filesystem::path defaultResources);

}  // namespace app
