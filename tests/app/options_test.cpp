// The runner's command line: numbers that are not what a flag takes are one usage error.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "app/options.hpp"

namespace {

TEST(Options, RunLengthMustBeAFiniteNumberOfMilliseconds) {
    for (const char* ms : {"nan", "inf", "-inf", "-5", "1e400", "1e12", "86400001", "soon", "12ms"}) {
        auto parsed = app::parseOptions({"--headless", "--run-ms", ms}, "res");
        ASSERT_TRUE(std::holds_alternative<app::UsageError>(parsed)) << ms;
        EXPECT_NE(std::get<app::UsageError>(parsed).message.find("--run-ms"), std::string::npos);
    }
    auto parsed = app::parseOptions({"--run-ms", "1500.5"}, "res");
    ASSERT_TRUE(std::holds_alternative<app::RunOptions>(parsed));
    EXPECT_EQ(std::get<app::RunOptions>(parsed).runMs, 1500.5);
}

// --help asks for the usage wherever it stands; the usage names every flag the parser takes.
TEST(Options, HelpIsARequestForTheUsageThatNamesEveryFlag) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, {"--headless", "--help"}, {"--help", "--no-such-flag"}}) {
        EXPECT_TRUE(std::holds_alternative<app::HelpRequest>(app::parseOptions(args, "res"))) << args.size();
    }
    EXPECT_EQ(app::usage().rfind("usage: scratch-game", 0), 0u);
    for (const char* flag : {"--device", "--resources", "--data-dir", "--run-ms", "--script", "--screenshot",
                             "--dump-tree", "--seed", "--audio-log", "--analytics-log", "--say"}) {
        EXPECT_NE(app::usage().find(std::string(flag) + " "), std::string::npos) << flag;
        EXPECT_TRUE(std::holds_alternative<app::RunOptions>(app::parseOptions({flag, "1"}, "res"))) << flag;
    }
    EXPECT_NE(app::usage().find("--headless"), std::string::npos);
}

}  // namespace
