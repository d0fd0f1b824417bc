// The fatal path logs, shows and stops; a test's handler intercepts the stop.
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/fatal.hpp"
#include "support/fatal_stop.hpp"

namespace {

using testing_support::Stopped;

TEST(Fatal, LogsShowsAndStopsThroughTheHandler) {
    engine::Log log;
    std::vector<std::string> logged, shown;
    log.setHook([&](engine::LogLevel level, std::string_view channel, std::string_view message) {
        logged.push_back(std::to_string(static_cast<int>(level)) + " " + std::string(channel) + ": " +
                         std::string(message));
    });
    // The lambda refers to the local `shown`, so the previous show is kept here and must be put
    // back before the test ends.
    engine::FatalShow previousShow = engine::setFatalShow([&](const std::string& m) { shown.push_back(m); });
    {
        // The throw carries control out of fatal() to EXPECT_THROW, so the test goes on to its
        // checks.
        engine::FatalHandlerScope intercept([](const std::string& m) { throw Stopped(m); });
        EXPECT_THROW(engine::fatal(log, "resources", "settings.json is missing"), Stopped);
    }
    engine::setFatalShow(std::move(previousShow));
    // The leading 0 is the level's enum value, so renumbering LogLevel changes this text.
    // Comparing whole vectors also catches a message logged twice.
    EXPECT_EQ(logged, std::vector<std::string>{"0 resources: settings.json is missing"});
    EXPECT_EQ(shown, std::vector<std::string>{"settings.json is missing"});
}

TEST(FatalDeathTest, WithoutAHandlerTheProcessStops) {
    engine::Log log;
    log.setHook([](engine::LogLevel, std::string_view, std::string_view) {});
    // The call dies in a child process, so the test program itself survives.
    EXPECT_DEATH(engine::fatal(log, "main", "cannot go on"), "");
}

}  // namespace
