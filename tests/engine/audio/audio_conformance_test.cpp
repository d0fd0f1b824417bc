// One suite, two backends: every test body here runs against the headless recorder and against
// the desktop's SDL_mixer backend on SDL's dummy driver, so what the headless tests prove holds
// on the desktop. The sounds are small WAV files of known length written into a temporary
// resource folder. The recorder's plays follow the frame clock; the mixer plays in real time
// on its own thread, so its fixture lets real time pass as well (bounded, never timed).
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/platform/headless/recording_audio.hpp"
#include "engine/platform/sdl/sdl_audio.hpp"
#include "support/engine_fixture.hpp"
#include "support/wav_fixture.hpp"

namespace {

using engine::AudioCompletion;
using engine::SoundHandle;
using testing_support::EngineFixture;
using testing_support::WavFields;
using testing_support::writeWav;

// RecorderBackend and SdlBackend offer the same two static functions, make and pass, and the typed
// fixture reaches its backend only through them. A further backend needs both, with these
// signatures. This make leaves the error string untouched, since building a recorder reports no
// reason.
struct RecorderBackend {
    static std::unique_ptr<engine::Audio> make(engine::Engine& e, int channels, std::string*) {
        return std::make_unique<engine::RecordingAudio>(e.loop(), e.storage(), channels);
    }
    // Only the frame clock moves here; no real time is waited for.
    static void pass(EngineFixture& fx, double ms) { fx.advance(ms); }
};

struct SdlBackend {
    static std::unique_ptr<engine::Audio> make(engine::Engine& e, int channels, std::string* why) {
        auto audio =
            engine::SdlAudio::create(e.loop(), e.storage(), why, {.driver = "dummy", .channels = channels});
        // The desktop backend starts with its record off, and the tests that read events() need it
        // on for both backends.
        if (audio) audio->keepRecord(true);
        return audio;
    }
    // The mixer's thread ends plays in real time; the frame loop delivers what it noted.
    static void pass(EngineFixture& fx, double ms) {
        // The deadline is taken from the steady clock instead of adding up the sleeps, because a
        // sleep may last longer than asked.
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double, std::milli>(ms);
        // The body runs before the test, so even a tiny ms gives the mixer one sleep and the loop
        // one advance to deliver completions.
        do {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            fx.advance(2);
        } while (std::chrono::steady_clock::now() < end);
    }
};

// The fixture is a template, so test bodies must reach its members through this->; the names
// depend on the type parameter.
template <class Backend>
class AudioConformance : public ::testing::Test {
  protected:
    // The files are written in the constructor, before SetUp makes a backend. Member initialisers
    // have run by then, so res already has its folder.
    AudioConformance() {
        writeWav(res.path() / "a500.wav", 500);
        writeWav(res.path() / "b250.wav", 250);
        std::ofstream(res.path() / "broken.wav") << "not a sound";
    }
    void SetUp() override {
        recreate(engine::Audio::kDefaultChannels);
        // A skip in SetUp keeps gtest from running the test body, which dereferences backend
        // straight away.
        if (!backend) GTEST_SKIP() << "no SDL backend at all: " << m_failure;
    }
    void recreate(int channels) {
        // The old backend has to go before the new one is made. Assignment alone would destroy it
        // only after make had returned, and SdlAudio refuses a second device while one lives.
        backend.reset();
        backend = Backend::make(fx.engine(), channels, &m_failure);
    }
    // Each play's completions, by play number.
    engine::AudioCallback track(int n) {
        // The callback holds a bare pointer to the fixture and writes to done, so a completion may
        // only be delivered while the fixture is alive.
        return [this, n](const AudioCompletion& c) { done.push_back({n, c.completed}); };
    }
    // Lets the backend's time pass until pred holds, for at most ms.
    template <class Pred>
    bool settle(Pred pred, double ms = 3000) {
        // The wait is counted in passes of 10 ms, so the default limit allows 300 of them. pred is
        // tested before each pass, and a condition that already holds lets no time pass.
        for (double waited = 0; !pred() && waited < ms; waited += 10) Backend::pass(fx, 10);
        // Asking once more counts a condition that came true during the last pass.
        return pred();
    }
    std::vector<engine::AudioEvent> ofKind(const std::string& op) const {
        std::vector<engine::AudioEvent> out;
        // The copies keep the order of the record. With the record switched off the result is
        // empty, so calling back() on it needs a kept record.
        for (const auto& e : backend->events())
            if (e.op == op) out.push_back(e);
        return out;
    }
    // A stream longer than the backends decode whole.
    std::string longStream(const std::string& name, int ms) {
        // The length is the caller's duty: the tests here pass 11000 ms or more. The returned path
        // is relative to the resource folder, as loadStream wants it.
        writeWav(res.path() / "music" / name, ms);
        return "music/" + name;
    }

    // The order of these members matters. The folder exists before fx is given its path, and
    // backend is declared after fx, so it is destroyed before the engine whose loop and storage it
    // was handed.
    testing_support::TempDir res;
    EngineFixture fx{{.contentWidth = 480, .contentHeight = 320, .drawEveryFrame = false}, res.path()};
    std::string m_failure;  // why the backend could not be made
    std::unique_ptr<engine::Audio> backend;
    // Pairs of play number and completed flag, in order of delivery. Tests compare the whole
    // vector, so a wrong order or an extra completion fails too.
    std::vector<std::pair<int, bool>> done;
};

struct BackendNames {
    template <class T>
    static std::string GetName(int) {
        // Every type but RecorderBackend gets the second name, so a third backend needs a branch
        // of its own here.
        return std::is_same_v<T, RecorderBackend> ? "Recorder" : "SdlMixer";
    }
};
using Backends = ::testing::Types<RecorderBackend, SdlBackend>;
TYPED_TEST_SUITE(AudioConformance, Backends, BackendNames);

TYPED_TEST(AudioConformance, AutomaticChoiceSkipsReservedAndBusyChannels) {
    auto& audio = *this->backend;
    // Reserving 2 takes channels 1 and 2 out of the automatic choice, which therefore starts at 3.
    audio.reserveChannels(2);
    SoundHandle a = audio.loadSound("a500.wav");
    ASSERT_TRUE(a);
    EXPECT_NEAR(audio.duration(a), 500, 0.5);
    // Endless loops keep the channels busy for the whole test, however slowly it runs.
    EXPECT_EQ(audio.play(a, {.loops = -1}), 3);
    EXPECT_EQ(audio.play(a, {.loops = -1}), 4);
    // A paused channel is still active: the choice passes it by.
    audio.pause(3);
    EXPECT_TRUE(audio.isChannelPaused(3));
    EXPECT_FALSE(audio.isChannelPlaying(3));
    // The search starts at the given channel: 3 is paused, 4 is playing, so 5 is the answer.
    EXPECT_EQ(audio.findFreeChannel(3), 5);
    // Without a start the search begins at 1 and does return a reserved channel; only play's own
    // choice skips those.
    EXPECT_EQ(audio.findFreeChannel(), 1);
    audio.resume(3);
    EXPECT_TRUE(audio.isChannelPlaying(3));
    // A reserved channel is still playable by number.
    EXPECT_EQ(audio.play(a, {.channel = 1, .loops = -1}), 1);
    EXPECT_EQ(audio.findFreeChannel(), 2);
    // Out of range: nothing plays.
    EXPECT_EQ(audio.play(a, {.channel = audio.numChannels() + 1, .onComplete = this->track(9)}), 0);
}

TYPED_TEST(AudioConformance, WhenEveryChannelIsBusyThePlayCompletesFalseOnTheFrameLoop) {
    // Three channels with two reserved leave channel 3 as the only automatic choice, so a single
    // endless play uses it up.
    this->recreate(3);
    // SetUp checked the first backend, not this one, and the next line dereferences it.
    ASSERT_TRUE(this->backend) << this->m_failure;
    auto& audio = *this->backend;
    audio.reserveChannels(2);
    SoundHandle a = audio.loadSound("a500.wav");
    EXPECT_EQ(audio.play(a, {.loops = -1}), 3);
    EXPECT_EQ(audio.play(a, {.onComplete = this->track(1)}), 0);
    EXPECT_TRUE(this->done.empty()) << "never inside the call";
    // One frame is enough: the refused play's completion was queued by the call itself.
    this->fx.frame();
    EXPECT_EQ(this->done, (std::vector<std::pair<int, bool>>{{1, false}}));
}

TYPED_TEST(AudioConformance, StopFadeAndReplaceCompleteFalseAfterTheCall) {
    auto& audio = *this->backend;
    SoundHandle a = audio.loadSound("a500.wav");
    audio.play(a, {.channel = 3, .loops = -1, .onComplete = this->track(1)});
    audio.play(a, {.channel = 4, .loops = -1, .onComplete = this->track(2)});
    audio.play(a, {.channel = 5, .loops = -1, .onComplete = this->track(3)});
    audio.stop(3);
    audio.play(a, {.channel = 4, .loops = -1, .onComplete = this->track(4)});  // replaces play 2
    audio.fadeOut(5, 100);
    // Three plays have been told to end by now, yet nothing may be heard before the loop runs.
    EXPECT_TRUE(this->done.empty());
    EXPECT_FALSE(audio.isChannelActive(3));
    this->fx.frame();
    // Completions arrive in the order the plays ended: the stop, then the replacement. Play 3 is
    // still inside its 100 ms fade and is missing here.
    EXPECT_EQ(this->done, (std::vector<std::pair<int, bool>>{{1, false}, {2, false}}));
    ASSERT_TRUE(this->settle([&] { return this->done.size() == 3; }));
    EXPECT_EQ(this->done.back(), (std::pair<int, bool>{3, false}));
    EXPECT_FALSE(audio.isChannelActive(5));
    // Channel 4 now belongs to play 4, which loops on; ending play 2 must not have taken it along.
    EXPECT_TRUE(audio.isChannelPlaying(4));
    EXPECT_DOUBLE_EQ(audio.volume(5), 1.0) << "a fade leaves the channel's volume";
}

TYPED_TEST(AudioConformance, AFadedSoundCompletesFalseEvenWhenItsOwnEndComesFirst) {
    auto& audio = *this->backend;
    SoundHandle b = audio.loadSound("b250.wav");
    audio.play(b, {.channel = 3, .onComplete = this->track(1)});
    // The fade is twenty times as long as the sound. Once a fade has been asked for, the play
    // counts as cut short, even if its last sample is reached.
    audio.fadeOut(3, 5000);
    // It ends at its own end, long before the fade would have.
    ASSERT_TRUE(this->settle([&] { return !this->done.empty(); }, 2000));
    EXPECT_EQ(this->done, (std::vector<std::pair<int, bool>>{{1, false}}));
    ASSERT_FALSE(this->ofKind("complete").empty());
    EXPECT_EQ(this->ofKind("complete").back().completed, false);
}

TYPED_TEST(AudioConformance, AShortStreamPlaysAsASoundAndLeavesTheMusicOnChannelOne) {
    auto& audio = *this->backend;
    SoundHandle music = audio.loadStream(this->longStream("long.wav", 12000));
    SoundHandle nav = audio.loadStream("b250.wav");
    ASSERT_TRUE(music);
    ASSERT_TRUE(nav);
    EXPECT_NEAR(audio.duration(music), 12000, 0.5);
    EXPECT_NEAR(audio.duration(nav), 250, 0.5);
    EXPECT_EQ(
        audio.play(music,
                   {.channel = engine::Audio::kMusicChannel, .loops = -1, .onComplete = this->track(1)}),
        1);
    EXPECT_EQ(audio.play(nav, {.channel = 2, .onComplete = this->track(2)}), 2);
    // The same handle plays on channels 2 and 3 at once: a short stream is not bound to a single
    // play, as a long one is. With 1 and 2 busy, the automatic choice is 3.
    EXPECT_EQ(audio.play(nav, {.onComplete = this->track(3)}), 3);
    EXPECT_TRUE(audio.isChannelPlaying(1));
    EXPECT_TRUE(audio.isChannelPlaying(2));
    // The endless music never completes by itself, so two entries mean that both short plays have
    // ended.
    ASSERT_TRUE(this->settle([&] { return this->done.size() == 2; }, 2000));
    EXPECT_EQ(this->done, (std::vector<std::pair<int, bool>>{{2, true}, {3, true}}));
    EXPECT_TRUE(audio.isChannelPlaying(1)) << "the music plays on";
}

TYPED_TEST(AudioConformance, ALongerStreamTakesTheStreamAndThePlayItReplacesHearsFalse) {
    auto& audio = *this->backend;
    SoundHandle m1 = audio.loadStream(this->longStream("m1.wav", 11000));
    SoundHandle m2 = audio.loadStream(this->longStream("m2.wav", 13000));
    EXPECT_NEAR(audio.duration(m2), 13000, 0.5);
    audio.play(m1, {.channel = 1, .loops = -1, .onComplete = this->track(1)});
    audio.play(m2, {.channel = 6, .onComplete = this->track(2)});
    // The two plays name different channels, and still the first one ends: long streams share one
    // place, whichever channel they are given.
    EXPECT_FALSE(audio.isChannelActive(1));
    EXPECT_TRUE(audio.isChannelPlaying(6));
    // Disposing a playing stream stops it first.
    audio.dispose(m2);
    EXPECT_FALSE(audio.isChannelActive(6));
    this->fx.frame();
    // Replacement came before disposal, so play 1 is heard first. Play 2 hears false as well,
    // although its handle is gone.
    EXPECT_EQ(this->done, (std::vector<std::pair<int, bool>>{{1, false}, {2, false}}));
}

TYPED_TEST(AudioConformance, FilesThatDoNotLoadGiveAnEmptyHandleAndTheReason) {
    auto& audio = *this->backend;
    for (const char* name : {"missing.wav", "broken.wav"}) {
        std::string why;
        EXPECT_FALSE(audio.loadSound(name, engine::BaseDir::Resource, &why)) << name;
        EXPECT_FALSE(why.empty()) << name;
        // A failed load is recorded too, with the path as the caller gave it and the reason in
        // error.
        EXPECT_EQ(this->ofKind("load").back().path, name);
        EXPECT_FALSE(this->ofKind("load").back().error.empty());
    }
    // An empty handle is a legal argument: play answers 0 and the completion still comes, as
    // false, on the next frame.
    EXPECT_EQ(audio.play(SoundHandle{}, {.onComplete = this->track(1)}), 0);
    this->fx.frame();
    EXPECT_EQ(this->done, (std::vector<std::pair<int, bool>>{{1, false}}));
}

// Headers that lie, each as a sound and as a stream: refused with one warning naming the file
// and why, or loaded with the length of the samples the file really holds.
TYPED_TEST(AudioConformance, HostileWavHeadersAreRefusedOrMeasuredByWhatTheFileHolds) {
    struct Row {
        const char* name;
        WavFields fields;
        // Compared as a whole string, both in why and at the end of the log line, so rewording a
        // refusal in the loader means changing it here.
        const char* refusal;  // null: loads
        // Worked out from the bytes written, not those claimed. At 2 bytes a frame and 44100 Hz,
        // 44100 bytes are 22050 frames, or 500 ms.
        double ms;            // the length it then has
    } rows[] = {
        {"zero_channels.wav", {.channels = 0}, "it claims 0 channels", 0},
        {"many_channels.wav", {.channels = 200}, "it claims 200 channels", 0},
        {"zero_rate.wav", {.rate = 0}, "it claims a rate of 0 Hz", 0},
        {"absurd_rate.wav", {.rate = 4000000000u}, "it claims a rate of 4000000000 Hz", 0},
        {"zero_bits.wav", {.bitsPerSample = 0, .blockAlign = 2}, "it claims 0-bit samples in encoding 1", 0},
        {"zero_block.wav", {.blockAlign = 0}, "its block size 0 does not fit its samples", 0},
        {"odd_block.wav", {.blockAlign = 7}, "its block size 7 does not fit its samples", 0},
        {"unknown_encoding.wav", {.format = 0x55}, "it claims 16-bit samples in encoding 85", 0},
        {"no_data.wav", {.dataChunk = false}, "it has no data chunk", 0},
        {"empty_data.wav", {.dataBytes = 0}, "it holds no samples", 0},
        {"not_riff.wav", {}, "not a RIFF WAVE file", 0},
        // 144 bytes that claim 4 GB: 100 bytes of samples, 50 frames.
        {"claims_4gb.wav", {.dataBytes = 100, .claimedDataBytes = 0xffffffffu}, nullptr, 50 * 1000.0 / 44100},
        {"claims_more.wav", {.dataBytes = 44100, .claimedDataBytes = 0x7ffffff0u}, nullptr, 500},
    };
    auto& audio = *this->backend;
    for (const Row& row : rows) {
        auto file = this->res.path() / "hostile" / row.name;
        writeWav(file, row.fields);
        // This row's fields are all defaults, so writeWav has made a valid file. Opening it again
        // truncates it and leaves just these 16 bytes.
        if (std::string(row.name) == "not_riff.wav")
            std::ofstream(file, std::ios::binary) << "RIFX1234WAVEfmt ";
        for (bool stream : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (stream ? " as a stream" : " as a sound"));
            // Declares two strings, path and why. why is new for each load, so a reason from the
            // previous one cannot pass for this one's.
            std::string path = std::string("hostile/") + row.name, why;
            size_t linesBefore = this->fx.logLines().size();
            SoundHandle h = stream ? audio.loadStream(path, engine::BaseDir::Resource, &why)
                                   : audio.loadSound(path, engine::BaseDir::Resource, &why);
            if (row.refusal) {
                EXPECT_FALSE(h);
                EXPECT_EQ(why, row.refusal);
                // Exactly one new line: a refusal is neither silent nor reported twice. It is an
                // ASSERT because the next line reads the last entry.
                ASSERT_EQ(this->fx.logLines().size(), linesBefore + 1);
                const auto& line = this->fx.logLines().back();
                EXPECT_EQ(line.level, engine::LogLevel::Warning);
                EXPECT_EQ(line.channel, "audio");
                EXPECT_EQ(line.message, "sound " + path + " is refused: " + row.refusal);
            } else {
                ASSERT_TRUE(h) << why;
                EXPECT_NEAR(audio.duration(h), row.ms, 0.5);
                // A false length alone is no reason to warn; the file loads quietly.
                EXPECT_EQ(this->fx.logLines().size(), linesBefore);
            }
        }
    }
    // A long stream whose header claims hours plays as a stream and lasts what it holds.
    auto longFile = this->res.path() / "hostile/long_claims_more.wav";
    // Twelve seconds at 88200 bytes a second, under a header that claims about 13.5 hours.
    writeWav(longFile, WavFields{.dataBytes = 44100 * 2 * 12, .claimedDataBytes = 0xfffffff0u});
    SoundHandle h = audio.loadStream("hostile/long_claims_more.wav");
    ASSERT_TRUE(h);
    EXPECT_NEAR(audio.duration(h), 12000, 0.5);
    EXPECT_EQ(audio.play(h, {.channel = 1, .loops = -1}), 1);
    EXPECT_TRUE(audio.isChannelPlaying(1));
}

// Numbers no caller should pass: nothing overflows, no NaN reaches the mixer's integers, and
// each call has a plain outcome.
TYPED_TEST(AudioConformance, TakesHostileNumbers) {
    auto& audio = *this->backend;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const int most = std::numeric_limits<int>::max();
    SoundHandle a = audio.loadSound("a500.wav");
    SoundHandle m = audio.loadStream(this->longStream("m.wav", 11000));
    ASSERT_TRUE(a);
    ASSERT_TRUE(m);

    audio.setVolume(0.5, 3);
    // Channel 3 is first set to 0.5, so a NaN that reset the volume to 1.0 would show as well as
    // one that was stored.
    audio.setVolume(nan, 3);
    audio.setVolume(nan);
    EXPECT_DOUBLE_EQ(audio.volume(3), 0.5) << "NaN changes nothing";
    EXPECT_DOUBLE_EQ(audio.volume(4), 1.0);

    // loops counts the repeats after the first play, so the total here is one more than an int can
    // hold.
    EXPECT_EQ(audio.play(a, {.channel = 3, .loops = most, .onComplete = this->track(1)}), 3);
    EXPECT_EQ(audio.play(m, {.channel = 4, .loops = most, .onComplete = this->track(2)}), 4);
    audio.fadeOut(3, nan);  // no fade that never ends: stopped
    // Far more milliseconds than any integer type holds; the play has to stay active instead of
    // ending at once.
    audio.fadeOut(4, 1e300);
    this->fx.frame();
    EXPECT_FALSE(audio.isChannelActive(3));
    EXPECT_TRUE(audio.isChannelActive(4)) << "a very long fade";
    EXPECT_EQ(this->done, (std::vector<std::pair<int, bool>>{{1, false}}));
    audio.stop();

    // Each pair has one bad value, zero or negative, beside a usable one. The 100 samples are not
    // empty, so the refusal must come from the rate or the channel count.
    for (auto [rate, channels] : {std::pair{0, 1}, {-44100, 1}, {22050, 0}, {22050, -2}}) {
        std::string why;
        EXPECT_FALSE(audio.loadSamples("speech", std::vector<int16_t>(100, 0), rate, channels, &why))
            << rate << " Hz, " << channels << " channels";
        EXPECT_FALSE(why.empty());
    }
}

TYPED_TEST(AudioConformance, TheRecordKeepsCallsOnlyWhileAskedTo) {
    auto& audio = *this->backend;
    audio.keepRecord(false);
    SoundHandle a = audio.loadSound("a500.wav");
    audio.play(a, {.channel = 3});
    audio.stop();
    this->fx.frame();
    EXPECT_TRUE(audio.events().empty());
    EXPECT_EQ(audio.eventsAsJsonLines(), "");
    audio.keepRecord(true);
    // Nothing plays on channel 3, yet the call is recorded. The count of one also shows that the
    // earlier calls do not reappear.
    audio.stop(3);
    ASSERT_EQ(audio.events().size(), 1u);
    EXPECT_EQ(audio.events()[0].op, "stop");
}

// The owner of the completions is the backend: when it goes with completions still queued,
// none of them is called (and nothing touches the freed backend).
TYPED_TEST(AudioConformance, ABackendThatGoesWithCompletionsPendingCallsNone) {
    SoundHandle a = this->backend->loadSound("a500.wav");
    this->backend->play(a, {.channel = 3, .onComplete = this->track(1)});
    this->backend->play(a, {.channel = 4, .onComplete = this->track(2)});
    this->backend->play(SoundHandle{}, {.onComplete = this->track(3)});
    // Three completions are now waiting: two from the stopped plays and one from the play of an
    // empty handle.
    this->backend->stop();
    this->backend.reset();
    // A second is longer than the 500 ms sound, so both the queued completions and any end still
    // scheduled for the plays would have come due.
    this->fx.advance(1000);
    EXPECT_TRUE(this->done.empty());
}

TEST(SdlAudioTest, OneDevicePerProcess) {
    testing_support::TempDir res;
    EngineFixture fx{{.contentWidth = 480, .contentHeight = 320, .drawEveryFrame = false}, res.path()};
    std::string why;
    auto audio =
        engine::SdlAudio::create(fx.engine().loop(), fx.engine().storage(), &why, {.driver = "dummy"});
    if (!audio) GTEST_SKIP() << "no SDL audio at all: " << why;
    // The first device is still held by audio, so this create must return null and say why.
    EXPECT_FALSE(engine::SdlAudio::create(fx.engine().loop(), fx.engine().storage(), &why));
    EXPECT_FALSE(why.empty());
    EXPECT_FALSE(audio->keepsRecord()) << "the desktop keeps no record unless asked";
}

}  // namespace
