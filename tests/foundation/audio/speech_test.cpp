// The two speech wrappers on the headless speech engine: `speech` with its waiting queue and
// `tts` with its language choice, read from the engine twin's record.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/headless/recording_native_services.hpp"
#include "engine/platform/headless/recording_text_to_speech.hpp"
#include "foundation/audio/speech.hpp"
#include "foundation/audio/tts.hpp"
#include "foundation/startup/app_context.hpp"
#include "support/engine_fixture.hpp"

namespace {

using nlohmann::json;

// Members are built in the order they stand and destroyed in reverse: the context takes the
// engine, the storage, the native services and the logger, so it comes after them, and the lines
// come before the logger whose sink writes into them.
class SpeechTest : public ::testing::Test {
  public:
    SpeechTest() {
        // The plain pointer is taken before the move, because the unique pointer is empty
        // afterwards. The context owns the twin from then on; engineTwin just looks at it and must
        // not delete it.
        auto twin = std::make_unique<engine::RecordingTextToSpeech>(fx.engine().loop());
        engineTwin = twin.get();
        ctx.textToSpeech = std::move(twin);
    }

    // The texts the engine was asked to say, in order.
    std::vector<std::string> spoken() const {
        std::vector<std::string> out;
        // The record is filtered by its "op" field, so entries for other operations do not disturb
        // the order or the count of the texts.
        for (const auto& r : engineTwin->record())
            if (r["op"] == "speak") out.push_back(r["text"]);
        return out;
    }
    bool logged(const std::string& text) const {
        // A part of a line is enough for a match, so the tests need not know the prefix or the
        // position the logger puts around the message.
        for (const auto& l : lines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    // The duration is asked of the twin itself, so the waits below follow its timing instead of
    // repeating numbers of their own.
    double speaking(const std::string& text) { return engine::RecordingTextToSpeech::speakingMs(text, 1); }

    testing_support::EngineFixture fx;
    engine::RecordingNativeServices native{fx.engine().completions()};
    std::vector<std::string> lines;
    foundation::Logger logger{[this](const std::string& l) { lines.push_back(l); }};
    foundation::AppContext ctx{fx.engine(), fx.storage(), native,
                               *engine::DeviceProfile::builtIn("simulator"), logger};
    engine::RecordingTextToSpeech* engineTwin = nullptr;
};

TEST_F(SpeechTest, TextsGivenWhileSpeakingWaitTheirTurnInOrder) {
    foundation::Speech speech(ctx.textToSpeech.get(), ctx.device.profile.locale.language, logger);
    // Speaking before init is logged and the text is dropped, not queued: "too early" never turns
    // up among the spoken texts below.
    speech.speak("too early");
    EXPECT_TRUE(logged("Not ready to speak"));
    speech.init();
    // The start is given one frame of the loop to finish before readiness is checked; calling init
    // alone is not taken as being ready.
    fx.frame();
    ASSERT_TRUE(speech.ready());

    speech.speak("Truck");
    // "Truck" has gone to the engine at once as nothing was being said; these three arrive during
    // it, so the engine has one text and the queue has three.
    for (const char* t : {"Tractor", "Taxi", "Tank"}) speech.speak(t);
    EXPECT_EQ(spoken(), (std::vector<std::string>{"Truck"}));
    EXPECT_EQ(speech.waiting().size(), 3u);
    // One advance covers the four durations because each text starts after the one before it ends;
    // the 200 ms more leave room for the hand-overs.
    fx.advance(speaking("Truck") + speaking("Tractor") + speaking("Taxi") + speaking("Tank") + 200);
    EXPECT_EQ(spoken(), (std::vector<std::string>{"Truck", "Tractor", "Taxi", "Tank"}));
    EXPECT_TRUE(speech.waiting().empty());
}

TEST_F(SpeechTest, AnInterruptionForgetsTheWaitingTextsAndKeepsTheOrder) {
    foundation::Speech speech(ctx.textToSpeech.get(), ctx.device.profile.locale.language, logger);
    speech.init();
    fx.frame();
    speech.speak("Truck");
    speech.speak("Tractor");
    // The second argument asks for an interruption. "Truck" is already in the record and stays
    // there, "Tractor" is still waiting and is lost, and "Bus" goes to the engine at once. "Ship"
    // and "Tank" then queue behind "Bus" as usual.
    speech.speak("Bus", true);
    EXPECT_TRUE(speech.waiting().empty());
    speech.speak("Ship");
    speech.speak("Tank");
    // The time for "Truck" is left out of the sum, since "Bus" cut it off.
    fx.advance(speaking("Bus") + speaking("Ship") + speaking("Tank") + 200);
    EXPECT_EQ(spoken(), (std::vector<std::string>{"Truck", "Bus", "Ship", "Tank"}));

    // Not a string: refused.
    speech.speak(json::object());
    EXPECT_TRUE(logged("Can not speak something that is not a string"));
    // The count stays at the four texts from above, so the refused object reached neither the
    // engine nor the queue.
    EXPECT_EQ(spoken().size(), 4u);

    // Stopping also drops what waits.
    speech.speak("Dumper");
    speech.speak("Grader");
    // The queue had run empty, so "Dumper" started at once and "Grader" waits. After the stop,
    // three seconds pass without "Grader" being asked for.
    speech.stopSpeaking();
    fx.advance(3000);
    EXPECT_EQ(spoken().back(), "Dumper");
}

TEST_F(SpeechTest, AnEngineThatFailsToStartLeavesSpeechOff) {
    // The failure has to be arranged before init, which is the call that starts the engine.
    engineTwin->failStart("no voices");
    foundation::Speech speech(ctx.textToSpeech.get(), ctx.device.profile.locale.language, logger);
    speech.init();
    fx.frame();
    EXPECT_TRUE(speech.failed());
    EXPECT_FALSE(speech.ready());
    // After a failed start a text is dropped just as before init; nothing reaches the engine.
    speech.speak("Truck");
    EXPECT_TRUE(spoken().empty());
}

TEST_F(SpeechTest, TtsSwitchesOnOnlyWithoutARecordedVoice) {
    struct Case {
        json settings;
        bool debug;
        bool enabled;
    } cases[] = {
        {{{"enableTTS", true}, {"recordedVoiceLanguages", {"sv-SE"}}}, false, false},
        {{{"enableTTS", true}, {"recordedVoiceLanguages", {"en-US"}}}, false, true},
        {{{"enableTTS", true}, {"recordedVoiceLanguages", "sv-SE"}}, false, true},
        {{{"enableTTS", false}}, false, false},
        {nullptr, false, false},
        {nullptr, true, true},
    };
    for (const auto& c : cases) {
        // The locale is set before the wrapper is built from it. Each row gets a new wrapper,
        // while the engine twin is shared by the rows.
        ctx.locale.localeLanguageAndCountry = "sv-SE";
        foundation::Tts tts(ctx.textToSpeech.get(), ctx.locale, c.debug, logger);
        tts.init(c.settings);
        fx.frame();
        EXPECT_EQ(tts.enabled(), c.enabled) << c.settings << " debug " << c.debug;
        EXPECT_EQ(tts.isLanguageSupported(), c.enabled) << c.settings;
        // The language is known even in the rows where tts stays off.
        EXPECT_EQ(tts.getCurrentLanguage(), "sv-SE");
    }
}

TEST_F(SpeechTest, TtsSpeaksInItsLanguageAndCompletesOnce) {
    ctx.locale.localeLanguageAndCountry = "de-DE";
    foundation::Tts tts(ctx.textToSpeech.get(), ctx.locale, /*debugEnabled=*/false, logger);
    tts.init({{"enableTTS", true}});
    fx.frame();
    ASSERT_TRUE(tts.enabled());
    EXPECT_TRUE(tts.isLanguageSupported("de-DE"));
    EXPECT_FALSE(tts.isLanguageSupported("xx-XX"));

    std::vector<json> got;
    EXPECT_TRUE(tts.speak("Bagger", [&](const json& e) { got.push_back(e); }));
    const auto& r = engineTwin->record().back();
    EXPECT_EQ(r["language"], "de-DE");
    // The text itself serves as the id of the utterance, and the completion below carries the same
    // id back.
    EXPECT_EQ(r["id"], "Bagger");
    EXPECT_EQ(r["pitch"], 1);
    EXPECT_EQ(r["rate"], 1);
    EXPECT_EQ(r["volume"], 1);
    fx.advance(speaking("Bagger") + 50);
    EXPECT_EQ(got, (std::vector<json>{{{"id", "Bagger"}, {"completed", true}}}));

    // An empty text: the module calls the completion at once, and only once.
    got.clear();
    tts.speak("", [&](const json& e) { got.push_back(e); });
    // The check comes before any time passes, so the completion ran inside speak, with null in
    // place of an event. The 500 ms after it would bring out a second call.
    EXPECT_EQ(got, (std::vector<json>{nullptr}));
    fx.advance(500);
    EXPECT_EQ(got.size(), 1u);
}

// The owner goes while its completion is pending: nothing fires, nothing touches what is gone
// (ASan watches), and the engine carries on for the next owner.
TEST_F(SpeechTest, AnOwnerThatGoesWhileACompletionIsPendingHearsNothing) {
    struct Case {
        // The starting function leaves its shared pointer solely in the closure it returns, so
        // calling that closure really destroys the wrapper. The counter lives outside the wrapper
        // and can still be raised by a late completion.
        const char* name;
        std::function<std::function<void()>(SpeechTest&, int&)> start;  // returns "the owner goes"
    } cases[] = {
        {"speech, engine starting",
         [](SpeechTest& t, int&) {
             auto s = std::make_shared<foundation::Speech>(t.ctx.textToSpeech.get(),
                                                           t.ctx.device.profile.locale.language, t.logger);
             // No frame follows init here, so the owner goes while the engine is still starting.
             s->init();
             return std::function<void()>([s]() mutable { s.reset(); });
         }},
        {"speech, text being said",
         [](SpeechTest& t, int&) {
             auto s = std::make_shared<foundation::Speech>(t.ctx.textToSpeech.get(),
                                                           t.ctx.device.profile.locale.language, t.logger);
             s->init();
             t.fx.frame();
             s->speak("Truck");
             s->speak("Tractor");
             return std::function<void()>([s]() mutable { s.reset(); });
         }},
        {"tts, text being said",
         [](SpeechTest& t, int& heard) {
             auto s = std::make_shared<foundation::Tts>(t.ctx.textToSpeech.get(), t.ctx.locale,
                                                        /*debugEnabled=*/false, t.logger);
             s->init({{"enableTTS", true}});
             t.fx.frame();
             s->speak("Bagger", [&heard](const json&) { ++heard; });
             return std::function<void()>([s]() mutable { s.reset(); });
         }},
        {"tts, text stopped",
         [](SpeechTest& t, int& heard) {
             auto s = std::make_shared<foundation::Tts>(t.ctx.textToSpeech.get(), t.ctx.locale,
                                                        /*debugEnabled=*/false, t.logger);
             s->init({{"enableTTS", true}});
             t.fx.frame();
             s->speak("Bagger", [&heard](const json&) { ++heard; });
             // The stop comes before the owner goes, and the count is still expected to be zero:
             // neither the stop nor the time after it may report a completion.
             s->stopSpeaking();
             return std::function<void()>([s]() mutable { s.reset(); });
         }},
    };
    for (const auto& c : cases) {
        int heard = 0;
        auto goes = c.start(*this, heard);
        goes();
        // Five seconds give any late callback its chance while the counter is still alive. The
        // twin must then be silent, because the next row uses the same one.
        fx.advance(5000);
        EXPECT_EQ(heard, 0) << c.name;
        EXPECT_FALSE(engineTwin->isSpeaking()) << c.name;
    }
}

}  // namespace
