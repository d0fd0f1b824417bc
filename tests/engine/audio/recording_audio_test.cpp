// What only the headless recorder shows: its timing on the frame clock and its record. The
// channel rules both backends share are in the conformance suite. The sounds are small WAV
// files of known length written into a temporary resource folder.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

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
#include "support/engine_fixture.hpp"
#include "support/wav_fixture.hpp"

namespace {

using testing_support::writeWav;

using engine::AudioCompletion;
using engine::PlayOptions;
using engine::RecordingAudio;
using engine::SoundHandle;

// Writes its files on construction, so a fixture that declares it before the engine has them in
// place when the engine is given path().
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
        return [this, n](const AudioCompletion& c) { done.push_back({n, c.completed}); };
    }
    // Returns copies taken from the recorder's own filter; back() on the result needs at least one
    // such event.
    std::vector<engine::AudioEvent> ofKind(const std::string& op) const { return audio->eventsOf(op); }

    Resources res;
    testing_support::EngineFixture fx{{.contentWidth = 480, .contentHeight = 320, .drawEveryFrame = false},
                                      res.path()};
    // Declared after fx, so the recorder is destroyed while the loop and storage it was given
    // still exist.
    std::unique_ptr<RecordingAudio> audio =
        std::make_unique<RecordingAudio>(fx.engine().loop(), fx.engine().storage());
    std::vector<std::pair<int, bool>> done;
};

TEST_F(RecorderTest, PlaysLastTheFilesRealLengthTimesThePlays) {
    SoundHandle a = audio->loadSound("a500.wav");
    SoundHandle b = audio->loadSound("b250.wav");
    EXPECT_NEAR(audio->duration(a), 500, 0.5);
    EXPECT_NEAR(audio->duration(b), 250, 0.5);

    struct Case {
        SoundHandle sound;
        // Repeats after the first play: 2 loops of the 250 ms sound are three plays, 750 ms. -1
        // repeats without end.
        int loops;
        double endsAfter;  // ms; 0: never ends by itself
    } cases[] = {{a, 0, 500}, {b, 0, 250}, {b, 2, 750}, {a, -1, 0}};
    for (const auto& c : cases) {
        done.clear();
        // The stop and the frame flush what the previous case may have left; done is then cleared,
        // so only this case's completion is counted.
        audio->stop();
        fx.frame();
        done.clear();
        double start = fx.clock().nowMs();
        audio->play(c.sound, {.channel = 5, .loops = c.loops, .onComplete = track(1)});
        // An endless play has no end to aim at, so it is watched for 5000 ms, ten lengths of its
        // sound.
        double horizon = c.endsAfter > 0 ? c.endsAfter : 5000;
        // Looks 5 ms before the end and 5 ms after it: for 750 ms, nothing at 745 and one
        // completion at 755.
        fx.advance(horizon - 5);
        EXPECT_TRUE(done.empty()) << "loops " << c.loops << " ended early";
        fx.advance(10);
        if (c.endsAfter > 0) {
            ASSERT_EQ(done.size(), 1u) << "loops " << c.loops;
            EXPECT_TRUE(done[0].second);
            // The recorded time is checked as well, so an event stamped too early fails even if
            // its callback came on time.
            EXPECT_GE(ofKind("complete").back().t - start, c.endsAfter - 0.5);
        } else {
            EXPECT_TRUE(done.empty());
            EXPECT_TRUE(audio->isChannelPlaying(5));
        }
    }
}

TEST_F(RecorderTest, PauseHoldsThePlaysEnd) {
    SoundHandle a = audio->loadSound("a500.wav");
    audio->play(a, {.channel = 3, .onComplete = track(1)});
    fx.advance(200);
    audio->pause(3);
    fx.advance(1000);
    EXPECT_TRUE(done.empty());
    audio->resume(3);
    // 200 ms were played before the pause, so 300 remain. 290 more make 490, still short of the
    // end; the next 20 pass it at 510. The 1000 ms paused count for nothing.
    fx.advance(290);
    EXPECT_TRUE(done.empty());
    fx.advance(20);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_TRUE(done[0].second);
}

TEST_F(RecorderTest, RecordsEveryCallAsJsonLines) {
    SoundHandle a = audio->loadSound("a500.wav");
    fx.advance(100);
    // One repeat makes the play 1000 ms long, so it is still running when the fade starts and the
    // fade is what ends it.
    audio->play(a, {.channel = 2, .loops = 1});
    audio->setVolume(0.25, 2);
    audio->fadeOut(2, 300);
    fx.advance(400);
    // The fade has already ended the only play, so this stop adds its own line and no second
    // completion.
    audio->stop();

    std::vector<nlohmann::json> lines;
    std::istringstream in(audio->eventsAsJsonLines());
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(lines.size(), 6u);
    // Comparing the whole object also proves that a good load writes no further fields, such as an
    // error.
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
    // t is copied from the line itself, which leaves the other fields to be compared exactly. A
    // stop without a channel is recorded as channel 0.
    EXPECT_EQ(lines[5], (nlohmann::json{{"t", lines[5]["t"]}, {"op", "stop"}, {"channel", 0}}));

    // A name that is not UTF-8 still gives a line.
    audio->loadSound("caf\xe9.wav");
    std::string all;
    // By default nlohmann's dump throws on invalid UTF-8, so the byte in this name must be dealt
    // with before or while the line is written.
    EXPECT_NO_THROW(all = audio->eventsAsJsonLines());
    // The failed load is the seventh event, and each line ends in a newline, the last one
    // included.
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 7);
}

TEST_F(RecorderTest, MeasuresMp3AndSamplesInMemory) {
    testing_support::EngineFixture game;  // the game's own resource tree
    RecordingAudio rec(game.engine().loop(), game.engine().storage());
    SoundHandle click = rec.loadSound("Resource/Sounds/Clicks/click.mp3");
    ASSERT_TRUE(click) << "the rendered click sound";
    double ms = rec.duration(click);
    EXPECT_GT(ms, 10);
    EXPECT_LT(ms, 3000);
    // Empty until the callback runs, which tells a play that is not over from one that completed
    // false.
    std::optional<bool> completed;
    rec.play(click, {.channel = 3, .onComplete = [&](const AudioCompletion& c) { completed = c.completed; }});
    // The clip's length is not fixed in the test, so the measured value sets the times: still
    // playing 40 ms before it, completed 40 ms after.
    game.advance(ms - 40);
    EXPECT_FALSE(completed);
    game.advance(80);
    EXPECT_EQ(completed, true);

    // 22050 mono samples at 22050 Hz are exactly 1000 ms. The length is plain division, so the
    // tolerance can be far tighter than for files.
    SoundHandle pcm = rec.loadSamples("speech: hi", std::vector<int16_t>(22050, 0), 22050, 1);
    EXPECT_NEAR(rec.duration(pcm), 1000, 1e-6);
}

}  // namespace
