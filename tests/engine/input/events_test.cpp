// Phases and event types as text: every value reads back as itself, and unknown words are
// refused rather than guessed.
#include <gtest/gtest.h>

#include "engine/input/events.hpp"

namespace {

TEST(EventText, RoundTripsAndRefusesUnknownWords) {
    using namespace engine;
    for (auto p : {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended, TouchPhase::Cancelled})
        EXPECT_EQ(touchPhaseFromString(toString(p)), p);
    for (auto p : {KeyPhase::Down, KeyPhase::Up}) EXPECT_EQ(keyPhaseFromString(toString(p)), p);
    for (auto t : {SystemEventType::ApplicationStart, SystemEventType::ApplicationSuspend,
                   SystemEventType::ApplicationResume, SystemEventType::ApplicationExit})
        EXPECT_EQ(systemEventTypeFromString(toString(t)), t);
    EXPECT_EQ(toString(TouchPhase::Cancelled), "cancelled");
    EXPECT_EQ(toString(SystemEventType::ApplicationSuspend), "applicationSuspend");
    EXPECT_EQ(touchPhaseFromString("Began"), std::nullopt);
    EXPECT_EQ(keyPhaseFromString(""), std::nullopt);
    EXPECT_EQ(systemEventTypeFromString("suspend"), std::nullopt);
}

}  // namespace
