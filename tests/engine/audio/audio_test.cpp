// The audio backends' channel rules and the headless recorder's record and timing, read from
// small WAV files of known length written into a temporary resource folder. The desktop
// backend runs on SDL's dummy driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/headless/recording_audio.hpp"
#include "engine/platform/sdl/sdl_audio.hpp"
#include "support/engine_fixture.hpp"
#include "support/wav_fixture.hpp"

namespace {

using testing_support::writeWav;

using engine::AudioCompletion;
using engine::PlayOptions;
using engine::RecordingAudio;
using engine::SoundHandle;

// Writes the sound files when constructed and holds the folder, so it must outlive the engine and
// the backend that read from it. Names give the length in milliseconds; broken.wav is text that no
// decoder accepts.
class Resources {
  public:
    Resources() {
        writeWav(m_dir.path() / "a500.wav", 500);
        writeWav(m_dir.path() / "b250.wav", 250);
        writeWav(m_dir.path() / "music/m1000.wav", 1000);
        writeWav(m_dir.path() / "music/m2000.wav", 2000);
        std::ofstream(m_dir.path() / "broken.wav") << "not a sound";
    }
    std::filesystem::path path() const { return m_dir.path(); }

  private:
    testing_support::TempDir m_dir;
};

class RecorderTest : public ::testing::Test {
  protected:
    // Each play's completions, by play number.
    engine::AudioCallback track(int n) {
        // Captures the fixture, whose done list collects the number of each play and whether it
        // ran to its end, in order of delivery.
        return [this, n](const AudioCompletion& c) { done.push_back({n, c.completed}); };
    }
    std::vector<engine::AudioEvent> ofKind(const std::string& op) const { return audio->eventsOf(op); }

    // The order matters: the folder is needed to construct the engine fixture, and the engine to
    // construct the recorder. Destruction runs the other way, so the recorder goes first.
    Resources res;
    testing_support::EngineFixture fx{{.contentWidth = 480, .contentHeight = 320, .drawEveryFrame = false},
                                      res.path()};
    std::unique_ptr<RecordingAudio> audio = std::make_unique<RecordingAudio>(fx.engine());
    std::vector<std::pair<int, bool>> done;
};

TEST_F(RecorderTest, AutomaticChoiceSkipsReservedAndBusyChannels) {
    audio->reserveChannels(2);
    SoundHandle a = audio->loadSound("a500.wav");
    ASSERT_TRUE(a);
    // No looping is needed here: the recorder follows the frame clock, which does not move between
    // these calls, so a 500 ms play cannot end in the middle of the test.
    EXPECT_EQ(audio->play(a), 3);
    EXPECT_EQ(audio->play(a), 4);
    // A paused channel is still active: the choice passes it by.
    audio->pause(3);
    EXPECT_TRUE(audio->isChannelPaused(3));
    EXPECT_FALSE(audio->isChannelPlaying(3));
    // From 3 on, 3 is paused and 4 is playing, so 5 is free. The search without an argument starts
    // at 1 and does not skip reserved channels.
    EXPECT_EQ(audio->findFreeChannel(3), 5);
    EXPECT_EQ(audio->findFreeChannel(), 1);
    // A reserved channel is still playable by number.
    EXPECT_EQ(audio->play(a, {.channel = 1}), 1);
    EXPECT_EQ(audio->findFreeChannel(), 2);
    // Out of range: nothing plays.
    EXPECT_EQ(audio->play(a, {.channel = audio->numChannels() + 1, .onComplete = track(9)}), 0);
}

TEST_F(RecorderTest, WhenEveryChannelIsBusyThePlayCompletesFalseOnTheFrameLoop) {
    // A second recorder on the same engine, with three channels of which two are reserved, so one
    // play fills everything the automatic choice may use. Its completions come through the same
    // frames as those of the fixture's recorder.
    RecordingAudio small(fx.engine(), 3);
    small.reserveChannels(2);
    SoundHandle a = small.loadSound("a500.wav");
    EXPECT_EQ(small.play(a), 3);
    EXPECT_EQ(small.play(a, {.onComplete = track(1)}), 0);
    EXPECT_TRUE(done.empty()) << "never inside the call";
    fx.frame();
    ASSERT_EQ(done.size(), 1u);
    EXPECT_FALSE(done[0].second);
}

TEST_F(RecorderTest, PlaysLastTheFilesRealLengthTimesThePlays) {
    SoundHandle a = audio->loadSound("a500.wav");
    SoundHandle b = audio->loadSound("b250.wav");
    EXPECT_NEAR(audio->duration(a), 500, 0.5);
    EXPECT_NEAR(audio->duration(b), 250, 0.5);

    // A play lasts its file's length times loops + 1: b250 with 2 loops gives 250 * 3 = 750 ms.
    // With -1 it never ends, which the test takes as still playing after about 5 seconds.
    struct Case {
        SoundHandle sound;
        int loops;
        double endsAfter;  // ms; 0: never ends by itself
    } cases[] = {{a, 0, 500}, {b, 0, 250}, {b, 2, 750}, {a, -1, 0}};
    for (const auto& c : cases) {
        // Stopping a play that is still going queues its completion for the next frame, so the
        // frame must run and the list be cleared again before the next case; otherwise a late
        // false would be counted as the new play's.
        done.clear();
        audio->stop();
        fx.frame();
        done.clear();
        double start = fx.clock().nowMs();
        audio->play(c.sound, {.channel = 5, .loops = c.loops, .onComplete = track(1)});
        double horizon = c.endsAfter > 0 ? c.endsAfter : 5000;
        // The end is bracketed from both sides: nothing may have arrived 5 ms before it, and the
        // completion must be there 5 ms after it. For 750 ms that means silence at 745 and one
        // completion by 755.
        fx.advance(horizon - 5);
        EXPECT_TRUE(done.empty()) << "loops " << c.loops << " ended early";
        fx.advance(10);
        if (c.endsAfter > 0) {
            ASSERT_EQ(done.size(), 1u) << "loops " << c.loops;
            EXPECT_TRUE(done[0].second);
            // The recorded time gives a lower bound as well, with half a millisecond for rounding
            // of the file's length.
            EXPECT_GE(ofKind("complete").back().t - start, c.endsAfter - 0.5);
        } else {
            EXPECT_TRUE(done.empty());
            EXPECT_TRUE(audio->isChannelPlaying(5));
        }
    }
}

TEST_F(RecorderTest, StopFadeAndReplaceCompleteFalseAfterTheCall) {
    SoundHandle a = audio->loadSound("a500.wav");
    audio->play(a, {.channel = 3, .onComplete = track(1)});
    audio->play(a, {.channel = 4, .onComplete = track(2)});
    audio->play(a, {.channel = 5, .onComplete = track(3)});
    audio->stop(3);
    // Taking a busy channel ends the play on it as false. Play 4 then lasts 500 ms, longer than
    // the rest of the test, so it never shows up in the list.
    audio->play(a, {.channel = 4, .onComplete = track(4)});  // replaces play 2
    audio->fadeOut(5, 100);
    EXPECT_TRUE(done.empty());
    EXPECT_FALSE(audio->isChannelActive(3));
    fx.frame();
    EXPECT_EQ(done, (std::vector<std::pair<int, bool>>{{1, false}, {2, false}}));
    // 110 ms cover the 100 ms fade but not the 500 ms sound, so the third completion comes from
    // the fade.
    fx.advance(110);
    EXPECT_EQ(done.back(), (std::pair<int, bool>{3, false}));
    EXPECT_FALSE(audio->isChannelActive(5));
    EXPECT_DOUBLE_EQ(audio->volume(5), 1.0) << "a fade leaves the channel's volume";
}

TEST_F(RecorderTest, PauseHoldsThePlaysEnd) {
    SoundHandle a = audio->loadSound("a500.wav");
    audio->play(a, {.channel = 3, .onComplete = track(1)});
    // 200 ms are played before the pause, and the 1000 ms spent paused must not count. After
    // resuming, 290 ms make 490 and nothing has ended; another 20 make 510, past the 500 ms end.
    fx.advance(200);
    audio->pause(3);
    fx.advance(1000);
    EXPECT_TRUE(done.empty());
    audio->resume(3);
    fx.advance(290);
    EXPECT_TRUE(done.empty());
    fx.advance(20);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_TRUE(done[0].second);
}

TEST_F(RecorderTest, OneStreamAtATime) {
    SoundHandle m1 = audio->loadStream("music/m1000.wav");
    SoundHandle m2 = audio->loadStream("music/m2000.wav");
    EXPECT_NEAR(audio->duration(m2), 2000, 0.5);
    audio->play(m1, {.channel = 1, .loops = -1, .onComplete = track(1)});
    audio->play(m2, {.channel = 6, .onComplete = track(2)});
    EXPECT_FALSE(audio->isChannelActive(1));
    EXPECT_TRUE(audio->isChannelPlaying(6));
    // Disposing a playing stream stops it first.
    audio->dispose(m2);
    EXPECT_FALSE(audio->isChannelActive(6));
    fx.frame();
    EXPECT_EQ(done, (std::vector<std::pair<int, bool>>{{1, false}, {2, false}}));
}

TEST_F(RecorderTest, FilesThatDoNotLoadGiveAnEmptyHandleAndTheReason) {
    for (const char* name : {"missing.wav", "broken.wav"}) {
        std::string why;
        EXPECT_FALSE(audio->loadSound(name, engine::BaseDir::Resource, &why)) << name;
        EXPECT_FALSE(why.empty()) << name;
        // The load is recorded even though it failed, with the path as given and the reason.
        EXPECT_EQ(ofKind("load").back().path, name);
        EXPECT_FALSE(ofKind("load").back().error.empty());
    }
    // No channel is taken, but the callback still gets its false, and only from the next frame.
    EXPECT_EQ(audio->play(SoundHandle{}, {.onComplete = track(1)}), 0);
    fx.frame();
    EXPECT_EQ(done, (std::vector<std::pair<int, bool>>{{1, false}}));
}

TEST_F(RecorderTest, RecordsEveryCallAsJsonLines) {
    SoundHandle a = audio->loadSound("a500.wav");
    fx.advance(100);
    // One loop makes this play last 1000 ms. It starts at 100 and the fade of 300 ms begins at the
    // same moment, so it is over near 400, well before the sound's own end.
    audio->play(a, {.channel = 2, .loops = 1});
    audio->setVolume(0.25, 2);
    audio->fadeOut(2, 300);
    fx.advance(400);
    // The clock stands at about 500 here, after the fade has finished, so the stop is recorded
    // last and finds no play left to complete.
    audio->stop();

    std::vector<nlohmann::json> lines;
    std::istringstream in(audio->eventsAsJsonLines());
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    // Load, play, volume, fade, complete and stop: the completion is an event of its own, placed
    // where it happened among the calls.
    ASSERT_EQ(lines.size(), 6u);
    // Comparing the whole object also proves that no other keys are written, such as an empty
    // error for a load that worked.
    EXPECT_EQ(lines[0], (nlohmann::json{{"t", 0}, {"op", "load"}, {"path", "a500.wav"}}));
    EXPECT_EQ(lines[1]["op"], "play");
    EXPECT_NEAR(lines[1]["t"].get<double>(), 100, 1e-6);
    EXPECT_EQ(lines[1]["channel"], 2);
    EXPECT_EQ(lines[1]["loops"], 1);
    EXPECT_EQ(lines[1]["path"], "a500.wav");
    EXPECT_EQ(lines[2]["op"], "volume");
    EXPECT_EQ(lines[2]["volume"], 0.25);
    EXPECT_EQ(lines[3]["op"], "fade");
    EXPECT_EQ(lines[3]["time"], 300);
    EXPECT_EQ(lines[4]["op"], "complete");
    EXPECT_EQ(lines[4]["completed"], false);
    EXPECT_EQ(lines[4]["channel"], 2);
    // The time is taken from the line itself, so it is not checked; the comparison is for the
    // other keys. A stop without a channel is recorded as channel 0.
    EXPECT_EQ(lines[5], (nlohmann::json{{"t", lines[5]["t"]}, {"op", "stop"}, {"channel", 0}}));

    // A name that is not UTF-8 still gives a line.
    audio->loadSound("caf\xe9.wav");
    std::string all;
    EXPECT_NO_THROW(all = audio->eventsAsJsonLines());
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 7);
}

TEST_F(RecorderTest, MeasuresMp3AndSamplesInMemory) {
    testing_support::EngineFixture game;  // the game's own resource tree
    // This recorder belongs to the local engine, so the time of its plays is moved by game and not
    // by the fixture's fx.
    RecordingAudio rec(game.engine());
    SoundHandle click = rec.loadSound("Resource/Sounds/Clicks/click.mp3");
    ASSERT_TRUE(click) << "the rendered click sound";
    double ms = rec.duration(click);
    EXPECT_GT(ms, 10);
    EXPECT_LT(ms, 3000);
    // Unset until the callback runs, so the first check means not yet called, and the later
    // comparison with true needs both a call and a full play.
    std::optional<bool> completed;
    rec.play(click, {.channel = 3, .onComplete = [&](const AudioCompletion& c) { completed = c.completed; }});
    // The completion must fall between 40 ms before the measured length and 40 ms after it, which
    // ties the duration reported for the MP3 to the time the play really takes.
    game.advance(ms - 40);
    EXPECT_FALSE(completed);
    game.advance(80);
    EXPECT_EQ(completed, true);

    // 22050 samples of one channel at 22050 Hz are exactly one second, so the tolerance can be far
    // tighter than for a file.
    SoundHandle pcm = rec.loadSamples("speech: hi", std::vector<int16_t>(22050, 0), 22050, 1);
    EXPECT_NEAR(rec.duration(pcm), 1000, 1e-6);
}

// Numbers no caller should pass, as both backends must take them: nothing overflows, no NaN
// reaches the mixer's integers, and each call has a plain outcome.
void takesHostileNumbers(engine::Audio& audio, testing_support::EngineFixture& fx) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const int most = std::numeric_limits<int>::max();
    SoundHandle a = audio.loadSound("a500.wav");
    SoundHandle m = audio.loadStream("music/m1000.wav");
    ASSERT_TRUE(a);
    ASSERT_TRUE(m);

    audio.setVolume(0.5, 3);
    audio.setVolume(nan, 3);
    audio.setVolume(nan);
    EXPECT_DOUBLE_EQ(audio.volume(3), 0.5) << "NaN changes nothing";
    EXPECT_DOUBLE_EQ(audio.volume(4), 1.0);

    // The callbacks refer to this local list, and the stop further down ends play 2 after the last
    // frame here, so a caller must not run another frame once this function has returned.
    std::vector<std::pair<int, bool>> done;
    auto track = [&done](int n) {
        return [&done, n](const AudioCompletion& c) { done.push_back({n, c.completed}); };
    };
    // The play count is loops + 1, which for the largest int no longer fits an int.
    EXPECT_EQ(audio.play(a, {.channel = 3, .loops = most, .onComplete = track(1)}), 3);
    EXPECT_EQ(audio.play(m, {.channel = 4, .loops = most, .onComplete = track(2)}), 4);
    // A NaN length compares false with everything, so a fade that waited for its end would never
    // finish; the play is stopped instead and completes as false on the next frame.
    audio.fadeOut(3, nan);  // no fade that never ends: stopped
    audio.fadeOut(4, 1e300);
    fx.frame();
    EXPECT_FALSE(audio.isChannelActive(3));
    EXPECT_TRUE(audio.isChannelActive(4)) << "a very long fade";
    EXPECT_EQ(done, (std::vector<std::pair<int, bool>>{{1, false}}));
    audio.stop();

    // The first element names its type so that the bare braces after it can be read as pairs too.
    // Each holds one bad number, zero or negative, next to a valid one.
    for (auto [rate, channels] : {std::pair{0, 1}, {-44100, 1}, {22050, 0}, {22050, -2}}) {
        std::string why;
        EXPECT_FALSE(audio.loadSamples("speech", std::vector<int16_t>(100, 0), rate, channels, &why))
            << rate << " Hz, " << channels << " channels";
        EXPECT_FALSE(why.empty());
    }
}

TEST_F(RecorderTest, TakesHostileNumbers) {
    takesHostileNumbers(*audio, fx);
}

// The desktop backend, on the dummy driver: same rules, same record; completions still come
// only through the frame loop.
TEST(SdlAudioTest, FollowsTheSameChannelRulesOnTheDummyDriver) {
    Resources res;
    testing_support::EngineFixture fx{{.contentWidth = 480, .contentHeight = 320, .drawEveryFrame = false},
                                      res.path()};
    std::string why;
    auto audio = engine::SdlAudio::create(fx.engine(), &why, {.driver = "dummy"});
    if (!audio) GTEST_SKIP() << "no SDL audio at all: " << why;
    EXPECT_FALSE(engine::SdlAudio::create(fx.engine(), &why)) << "one device per process";

    audio->reserveChannels(2);
    SoundHandle a = audio->loadSound("a500.wav");
    SoundHandle m = audio->loadStream("music/m1000.wav");
    ASSERT_TRUE(a);
    ASSERT_TRUE(m);
    EXPECT_NEAR(audio->duration(a), 500, 0.5);
    EXPECT_FALSE(audio->loadSound("broken.wav"));

    std::vector<std::pair<int, bool>> done;
    auto track = [&](int n) {
        return [&done, n](const AudioCompletion& c) { done.push_back({n, c.completed}); };
    };
    // Both plays loop for ever because the mixer runs in real time on its own thread, and a sound
    // ending by itself would upset the checks that follow.
    EXPECT_EQ(audio->play(a, {.loops = -1, .onComplete = track(1)}), 3);
    EXPECT_EQ(audio->play(m, {.channel = 1, .loops = -1, .onComplete = track(2)}), 1);
    EXPECT_TRUE(audio->isChannelPlaying(1));
    EXPECT_TRUE(audio->isChannelPlaying(3));
    // Channel 3 is taken by the first play, so the search that starts there moves on to 4.
    EXPECT_EQ(audio->findFreeChannel(3), 4);
    audio->pause(1);
    EXPECT_TRUE(audio->isChannelPaused(1));
    audio->stop(3);
    // Channel 1 was paused, and a paused play still counts as active, so stopping it must free the
    // channel and complete its play as false like any other.
    audio->stop(1);
    EXPECT_FALSE(audio->isChannelActive(1));
    EXPECT_FALSE(audio->isChannelActive(3));
    EXPECT_TRUE(done.empty()) << "never inside the call";
    fx.frame();
    // Channel 3 was stopped first, so play 1 is delivered before play 2.
    EXPECT_EQ(done, (std::vector<std::pair<int, bool>>{{1, false}, {2, false}}));
    int completes = 0;
    for (const auto& e : audio->events()) completes += e.op == "complete";
    EXPECT_EQ(completes, 2);
}

TEST(SdlAudioTest, TakesHostileNumbersOnTheDummyDriver) {
    Resources res;
    testing_support::EngineFixture fx{{.contentWidth = 480, .contentHeight = 320, .drawEveryFrame = false},
                                      res.path()};
    std::string why;
    // This works only because the device of any earlier test was released when its audio went out
    // of scope; a backend kept alive between tests would make create fail and this test skip.
    auto audio = engine::SdlAudio::create(fx.engine(), &why, {.driver = "dummy"});
    if (!audio) GTEST_SKIP() << "no SDL audio at all: " << why;
    takesHostileNumbers(*audio, fx);
}

}  // namespace
