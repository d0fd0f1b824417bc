// The one console print under every logger, and what the engine's log does with it when nobody
// plugged a hook in: errors and warnings reach stderr as one line each, the rest is dropped.
#include "engine/core/log.hpp"

#include <gtest/gtest.h>

namespace {

TEST(ConsolePrint, EveryLoggerLineIsTheTextAndOneLineBreak) {
    ::testing::internal::CaptureStdout();
    engine::printLine("one");
    engine::consoleSink()("two\nlines");
    engine::printLine("");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "one\ntwo\nlines\n\n");
}

TEST(ConsolePrint, AnUnhookedEngineLogPrintsErrorsAndWarningsToStderr) {
    engine::Log log;
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    log.error("storage", "no such file");
    log.warning("net", "slow");
    log.info("net", "fine");
    log.debug("net", "detail");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "error [storage] no such file\nwarning [net] slow\n");
}

}  // namespace
