// The speech engines as owners of their answers: an engine that goes while a start event or a
// text's completion is still on its way calls nothing (ASan watches that nothing touches it).
// The desktop's espeak-ng engine synthesises on a worker thread, so its case waits for it in
// real time, bounded.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "engine/platform/headless/recording_audio.hpp"
#include "engine/platform/headless/recording_text_to_speech.hpp"
#include "engine/platform/sdl/espeak_text_to_speech.hpp"
#include "support/engine_fixture.hpp"

namespace {

using testing_support::EngineFixture;

TEST(TextToSpeechOwner, TheTwinThatGoesWithAnswersPendingCallsNone) {
    EngineFixture fx;
    int heard = 0;
    {
        engine::RecordingTextToSpeech twin(fx.engine().loop());
        twin.start([&](const engine::TtsStartEvent&) { ++heard; });
        fx.frame();
        ASSERT_EQ(heard, 1);
        twin.start([&](const engine::TtsStartEvent&) { ++heard; });  // answered on the next frame
        twin.speak(
            {.text = "Truck", .id = "a", .onComplete = [&](const engine::SpeechCompletion&) { ++heard; }});
        twin.speak(
            {.text = "Taxi", .id = "b", .onComplete = [&](const engine::SpeechCompletion&) { ++heard; }});
        twin.stop();  // both completions queued
    }
    fx.advance(5000);
    EXPECT_EQ(heard, 1);
}

TEST(TextToSpeechOwner, TheDesktopEngineThatGoesWhileATextIsInFlightCallsNothing) {
    EngineFixture fx;
    engine::RecordingAudio audio(fx.engine().loop(), fx.engine().storage());
    int heard = 0;
    bool started = false;
    {
        engine::EspeakTextToSpeech tts(fx.engine().completions(), fx.engine().log(), audio);
        tts.start([&](const engine::TtsStartEvent&) { started = true; });
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!started && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            fx.frame();
        }
        ASSERT_TRUE(started);
        // Ready: synthesised on the worker and played; not ready: completed false. Either way
        // the answer is still on its way when the engine goes.
        tts.speak({.text = "A fire truck", .id = "a", .onComplete = [&](const engine::SpeechCompletion&) {
                       ++heard;
                   }});
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    fx.advance(10000);
    EXPECT_EQ(heard, 0);
}

}  // namespace
