// The runner's command line, parsed once into a typed result: the options of a run, a request
// for the usage (--help), or a one-line usage error. usage() is the text --help prints.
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

// --help: print usage() and end the process successfully.
struct HelpRequest {};

[[nodiscard]] const std::string& usage();

std::variant<RunOptions, UsageError, HelpRequest> parseOptions(const std::vector<std::string>& args,
                                                               std::filesystem::path defaultResources);

}  // namespace app
