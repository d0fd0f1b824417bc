// The sound module on the headless engine, read from the recorded audio: the switches, the
// exclusive channel, the cache, the music on channel 1 across suspend and resume, and the
// completion contract. The sounds are WAV files of known length written into a temporary
// resource folder.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/headless/recording_audio.hpp"
#include "engine/platform/headless/recording_native_services.hpp"
#include "foundation/audio/sound.hpp"
#include "foundation/persistence/state.hpp"
#include "foundation/startup/app_context.hpp"
#include "support/engine_fixture.hpp"
#include "support/wav_fixture.hpp"

namespace {

using testing_support::writeWav;

using nlohmann::json;

// The files are looked up under the base folder of their section, so "click" is Sounds/click.wav.
// With a single background track the music is Music/one.wav whenever it plays from this section.
const json kSection = json::parse(R"({
  "settings": {"recordedVoiceLanguages": ["en"]},
  "sfx": {
    "baseDir": "Sounds/",
    "clicks": {"click": "click.wav"},
    "Game": {"truck": "truck.wav", "voice_truck": "voice_truck.wav", "ghost": "ghost.wav"}
  },
  "music": {"baseDir": "Music/", "background": ["one.wav"]}
})");

// Supplies the files that kSection names, except ghost.wav, which is never written and so serves
// as the sound that cannot be loaded. swish2.wav lies outside both base folders because it is
// played by its full path.
class Tree {
  public:
    // The lengths are in milliseconds and the tests count on them: the voice has to end at 600,
    // and the click has to be still sounding 50 ms after it starts.
    Tree() {
        writeWav(m_dir.path() / "Sounds/click.wav", 100);
        writeWav(m_dir.path() / "Sounds/truck.wav", 800);
        writeWav(m_dir.path() / "Sounds/voice_truck.wav", 600);
        writeWav(m_dir.path() / "Music/one.wav", 3000);
        writeWav(m_dir.path() / "lib/popups/audio/swish2.wav", 200);
    }
    std::filesystem::path path() const { return m_dir.path(); }

  private:
    testing_support::TempDir m_dir;
};

// The module on a fresh headless engine, with both switches on and an English device.
struct Rig {
    // The order matters: Sound is handed plain pointers to the audio and the state, so both exist
    // first, and the locale is set before init, which compares it with the recorded voice
    // languages and may change it.
    Rig() {
        ctx.audio = std::make_unique<engine::RecordingAudio>(fx.engine().loop(), fx.engine().storage());
        ctx.state = std::make_unique<foundation::StateStore>(ctx.engine.systemListeners(), ctx.storage,
                                                             ctx.logger, ctx.rng);
        // Both switches are stored as true because a stored null counts as off, just like false.
        ctx.state->set("sound", true);
        ctx.state->set("music", true);
        ctx.locale.localeLanguage = "en";
        ctx.locale.localeLanguageAndCountry = "en-US";
        ctx.sound = std::make_unique<foundation::Sound>(ctx.engine, ctx.audio.get(), ctx.state.get(),
                                                        ctx.locale, ctx.logger, ctx.rng);
        ctx.sound->init(kSection, true);
    }

    foundation::Sound& sound() { return *ctx.sound; }
    // The cast holds because the constructor puts a RecordingAudio into the context; a test that
    // swapped in another backend could not use this helper.
    engine::RecordingAudio& audio() { return static_cast<engine::RecordingAudio&>(*ctx.audio); }
    std::vector<engine::AudioEvent> ofKind(const std::string& op) { return audio().eventsOf(op); }
    // The plays come back in the order they were recorded, so back() is the latest one on that
    // channel.
    std::vector<engine::AudioEvent> plays(int channel) {
        std::vector<engine::AudioEvent> out;
        for (auto& e : ofKind("play"))
            if (e.channel == channel) out.push_back(e);
        return out;
    }
    // Counts attempts, not successes: a file that is missing adds one for each try.
    int loadsOf(const std::string& path) {
        int n = 0;
        for (auto& e : ofKind("load")) n += e.path == path;
        return n;
    }
    // Looks for the text as a part of any line logged since the rig was built, since the lines are
    // never cleared.
    bool logged(const std::string& text) const {
        for (const auto& l : lines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    // Keeps what a completion receives.
    foundation::Sound::Completion recordInto(std::vector<json>& into) {
        // The vector is captured by reference, so it has to stay alive for as long as a completion
        // may still fire into it.
        return [&into](const json& e) { into.push_back(e); };
    }

    // The members build on one another in this order: the engine fixture needs the folder's path,
    // the native services need the engine, the logger writes into lines, and the context refers to
    // nearly all of them. Destruction runs backwards, so the context and its sound module go
    // before the engine they use.
    Tree tree;
    testing_support::EngineFixture fx{{.contentWidth = 480, .contentHeight = 320, .drawEveryFrame = false},
                                      tree.path()};
    engine::RecordingNativeServices native{fx.engine().completions()};
    std::vector<std::string> lines;
    // The logger holds this rig's address, so a rig must stay where it was built and not be copied
    // or moved.
    foundation::Logger logger{[this](const std::string& l) { lines.push_back(l); }};
    foundation::AppContext ctx{fx.engine(), fx.storage(), native,
                               *engine::DeviceProfile::builtIn("simulator"), logger};
};

class SoundTest : public ::testing::Test, protected Rig {};

TEST_F(SoundTest, MusicLoopsOnChannelOneOnlyWithTheMusicSwitchOn) {
    sound().loadAndPlayMusic();
    auto onOne = plays(1);
    ASSERT_EQ(onOne.size(), 1u);
    EXPECT_EQ(onOne[0].path, "Music/one.wav");
    EXPECT_EQ(onOne[0].loops, -1);
    EXPECT_TRUE(sound().musicPlaying());

    // A second call while it plays leaves the track running.
    sound().loadAndPlayMusic();
    EXPECT_TRUE(logged("Music already playing or couldn't be found"));
    EXPECT_EQ(plays(1).size(), 1u);
    // 4000 ms is past the end of the 3000 ms track, so only a looping play can still be heard
    // here.
    fx.advance(4000);
    EXPECT_TRUE(audio().isChannelPlaying(1)) << "endless";

    sound().stopMusic();
    EXPECT_FALSE(audio().isChannelActive(1));
    // Both false and null must keep the music off. The count stays at the one play from the start
    // of the test.
    for (json off : {json(false), json()}) {
        ctx.state->set("music", off);
        sound().loadAndPlayMusic();
        EXPECT_EQ(plays(1).size(), 1u) << off;
        EXPECT_FALSE(sound().musicPlaying());
    }
}

TEST_F(SoundTest, SuspendReleasesTheMusicAndResumeStartsItOnlyWithTheSwitchOn) {
    // playsAfterResume counts all plays on channel 1, the first one included: 2 means that the
    // resume started a track, 1 that it did not.
    struct Case {
        const char* name;
        bool stopFirst;
        json musicAtResume;
        size_t playsAfterResume;
    } cases[] = {
        {"switch on", false, true, 2},
        {"switch turned off", false, false, 1},
        {"stopMusic before suspend", true, true, 1},
    };
    for (const auto& c : cases) {
        Rig fresh;
        fresh.sound().loadAndPlayMusic();
        if (c.stopFirst) fresh.sound().stopMusic();
        // An injected event is only queued; the frame that follows delivers it to the module.
        fresh.fx.engine().inject(engine::SystemEvent{engine::SystemEventType::ApplicationSuspend});
        fresh.fx.frame();
        EXPECT_FALSE(fresh.audio().isChannelActive(1)) << c.name;
        EXPECT_FALSE(fresh.sound().musicPlaying()) << c.name;
        // The stream is released exactly once in all three cases, also when stopMusic came before
        // the suspend.
        EXPECT_EQ(fresh.ofKind("dispose").size(), 1u) << c.name << ": the stream is released";
        // The switch is changed between suspend and resume, so the value found at the resume
        // decides, not the one the music was started with.
        fresh.ctx.state->set("music", c.musicAtResume);
        fresh.fx.engine().inject(engine::SystemEvent{engine::SystemEventType::ApplicationResume});
        fresh.fx.frame();
        EXPECT_EQ(fresh.plays(1).size(), c.playsAfterResume) << c.name;
        EXPECT_EQ(fresh.sound().musicPlaying(), c.playsAfterResume == 2) << c.name;
    }
}

// Whatever stops the track, the module's flag says so, and the next call starts a track again;
// a short sound asked for as a stream plays beside the music and leaves it alone.
TEST_F(SoundTest, TheMusicFlagFollowsWhatReallyPlays) {
    // Each action gets the rig to work on as an argument, because every case runs on a rig of its
    // own and not on the test's fixture.
    struct Case {
        const char* name;
        void (*act)(Rig&);
        bool musicPlays;
    } cases[] = {
        {"a short stream on channel 3",
         [](Rig& r) { r.ctx.audio->play(r.ctx.audio->loadStream("Sounds/click.wav"), {.channel = 3}); },
         true},
        {"a short stream on channel 2",
         [](Rig& r) { r.ctx.audio->play(r.ctx.audio->loadStream("Sounds/truck.wav"), {.channel = 2}); },
         true},
        {"a longer stream on channel 4",
         [](Rig& r) {
             // At 11 seconds this file is also too long to be decoded whole, so it needs the one
             // stream that the music holds and the music loses it. The 100 and 800 ms files played
             // as streams do not.
             writeWav(r.tree.path() / "Music/long.wav", 11000);
             r.ctx.audio->play(r.ctx.audio->loadStream("Music/long.wav"), {.channel = 4});
         },
         false},
        {"a sound played on channel 1",
         [](Rig& r) { r.ctx.audio->play(r.ctx.audio->loadSound("Sounds/click.wav"), {.channel = 1}); },
         false},
        {"every channel stopped", [](Rig& r) { r.ctx.audio->stop(); }, false},
    };
    for (const auto& c : cases) {
        Rig r;
        // A track longer than the backends decode whole: it takes the mixer's one stream.
        writeWav(r.tree.path() / "Music/one.wav", 12000);
        r.sound().loadAndPlayMusic();
        ASSERT_TRUE(r.sound().musicPlaying()) << c.name;
        c.act(r);
        r.fx.advance(50);
        // After 50 ms the 100 ms click is still playing on channel 1, so a busy channel alone does
        // not prove that the music plays; the path of the latest play there tells the two apart.
        EXPECT_EQ(r.audio().isChannelPlaying(1) && r.plays(1).back().path == "Music/one.wav", c.musicPlays)
            << c.name;
        EXPECT_EQ(r.sound().musicPlaying(), c.musicPlays) << c.name;
        // Where the music survived, this call leaves it running; where it was stopped, the call
        // starts a new play. Either way the track must be on channel 1 afterwards, which a flag
        // left set by mistake would prevent.
        r.sound().loadAndPlayMusic();
        EXPECT_EQ(r.plays(1).back().path, "Music/one.wav") << c.name;
        EXPECT_TRUE(r.sound().musicPlaying()) << c.name << ": a track plays again";
        EXPECT_TRUE(r.audio().isChannelPlaying(1)) << c.name;
    }
}

// The module goes while the backend still owes it completions (an effect's and the music's):
// none of them fires, and nothing touches the module that is gone.
TEST_F(SoundTest, AModuleThatGoesWithCompletionsPendingHearsNothing) {
    std::vector<json> got;
    sound().loadAndPlayMusic();
    ASSERT_TRUE(sound().loadAndPlaySound("Game", "voice_truck", true, recordInto(got)));
    ASSERT_TRUE(sound().loadAndPlaySound("clicks", "click", false, recordInto(got)));
    // Stopping ends the music, the voice and the click at once, but completions are delivered on
    // the frame loop. Destroying the module before any frame runs therefore catches them all
    // undelivered.
    audio().stop();
    ctx.sound.reset();
    fx.advance(2000);
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(ofKind("complete").size(), 3u) << "the backend did end the plays";
}

TEST_F(SoundTest, StartUpsStopAllReleasesTheMusicToo) {
    sound().loadAndPlayMusic();
    sound().loadAndPlaySound("Game", "truck");
    sound().stopAll();
    EXPECT_FALSE(audio().isChannelActive(1));
    EXPECT_FALSE(audio().isChannelActive(2));
    EXPECT_FALSE(sound().musicPlaying());
    // stopAll ends the music but leaves the resume mark set, whereas after stopMusic a suspend and
    // resume bring no track back.
    EXPECT_TRUE(sound().resumeMark());
}

TEST_F(SoundTest, SoundSwitchOffSilencesTheModuleButNotDirectPlays) {
    for (json off : {json(false), json()}) {
        ctx.state->set("sound", off);
        std::vector<json> got;
        bool returned = false;
        // A refused play completes at once with null, inside the call itself. The flag is set only
        // after the call returns, so a completion arriving late would fail here.
        EXPECT_FALSE(sound().loadAndPlaySound("Game", "truck", false, [&](const json& e) {
            EXPECT_FALSE(returned) << "called before the call returns";
            got.push_back(e);
        }));
        returned = true;
        EXPECT_FALSE(sound().loadAndPlaySoundFile("lib/popups/audio/swish2.wav", recordInto(got)));
        EXPECT_EQ(got, (std::vector<json>{nullptr, nullptr})) << off;
    }
    // A refusal comes before any file is touched, so the recorder holds no load from either call.
    EXPECT_TRUE(ofKind("load").empty()) << "nothing is loaded while the switch is off";
    EXPECT_TRUE(ofKind("play").empty());

    // A screen playing on a channel of its own plays whatever the switch says.
    auto pop = ctx.audio->loadSound("Sounds/click.wav");
    // This goes straight to the backend with the switch still off from the loop's last round: the
    // switch belongs to the module, not to the audio.
    EXPECT_EQ(ctx.audio->play(pop, {.channel = 5}), 5);
    EXPECT_EQ(plays(5).size(), 1u);
}

TEST_F(SoundTest, AnyStoredSoundValueButFalseOrNothingIsOn) {
    // Only false and null mean off. An ordinary truth test would get 0 and the empty containers
    // wrong, and reading the text would get "no" wrong.
    for (json on : {json(true), json(0), json(1), json("no"), json::object(), json::array()}) {
        ctx.state->set("sound", on);
        // The plays add up over the rounds, so each is compared with the count just before it. No
        // time passes, so the earlier trucks still sound and every round needs another free
        // channel.
        const size_t before = ofKind("play").size();
        EXPECT_TRUE(sound().loadAndPlaySound("Game", "truck")) << on;
        EXPECT_EQ(ofKind("play").size(), before + 1) << on;
    }
}

TEST_F(SoundTest, ExclusiveSoundStopsChannelTwoBeforeItPlays) {
    std::vector<json> first, second, missing;
    EXPECT_TRUE(sound().loadAndPlaySound("Game", "voice_truck", true, recordInto(first)));
    EXPECT_TRUE(audio().isChannelPlaying(2));
    EXPECT_TRUE(sound().loadAndPlaySound("Game", "truck", true, recordInto(second)));

    const auto& ev = audio().events();
    auto at = [&](const std::string& op, const std::string& path) {
        for (size_t i = 0; i < ev.size(); ++i)
            if (ev[i].op == op && ev[i].path == path) return static_cast<int>(i);
        return -1;
    };
    // Keeps the last stop on channel 2, since an exclusive call may have stopped the channel
    // before the first play too. The stop that counts lies between the two plays.
    int stop = -1;
    for (size_t i = 0; i < ev.size(); ++i)
        if (ev[i].op == "stop" && ev[i].channel == 2) stop = static_cast<int>(i);
    ASSERT_GE(stop, 0);
    EXPECT_LT(at("play", "Sounds/voice_truck.wav"), stop);
    EXPECT_LT(stop, at("play", "Sounds/truck.wav"));
    EXPECT_EQ(plays(2).size(), 2u);
    EXPECT_TRUE(first.empty()) << "completions come on the frame loop";
    // The voice that was cut off learns of it one frame later, with completed false rather than
    // the null of a refused play.
    fx.frame();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0]["completed"], false);

    // An exclusive request for a name the category lacks still silences channel 2 first.
    EXPECT_TRUE(audio().isChannelPlaying(2));
    EXPECT_FALSE(sound().loadAndPlaySound("Game", "no_such_name", true, recordInto(missing)));
    EXPECT_EQ(missing, (std::vector<json>{nullptr}));
    EXPECT_FALSE(audio().isChannelActive(2));
    // The truck was cut off by the failed request, so its completion comes on this frame, while
    // the request's own null was there at once.
    fx.frame();
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0]["completed"], false);
}

TEST_F(SoundTest, NonExclusiveSoundsGoElsewhereOnlyWhileChannelTwoIsBusy) {
    sound().loadAndPlaySound("Game", "truck");
    EXPECT_EQ(plays(2).size(), 1u) << "channel 2 idle: the sound takes it";
    sound().loadAndPlaySound("clicks", "click");
    ASSERT_EQ(plays(3).size(), 1u) << "channel 2 busy: the first free one after the reserved";
    // No time has passed, so the first click still holds channel 3. With channel 2 only paused,
    // the next click has to go on to channel 4.
    audio().pause(2);
    sound().loadAndPlaySound("clicks", "click");
    EXPECT_EQ(plays(4).size(), 1u) << "paused counts as busy";
    sound().loadAndPlaySoundFile("lib/popups/audio/swish2.wav");
    // The single play counted here is the truck from the start; the file went to one of the
    // channels after the reserved two.
    EXPECT_EQ(plays(1).size() + plays(2).size(), 1u) << "files never take channel 1 or 2";
}

TEST_F(SoundTest, EachFileIsLoadedOnce) {
    for (int i = 0; i < 3; ++i) {
        sound().loadAndPlaySound("Game", "truck");
        sound().loadAndPlaySoundFile("lib/popups/audio/swish2.wav");
    }
    // Loading the whole category after truck is cached must fetch only what is still lacking:
    // voice_truck gets its one load and truck stays at one.
    sound().loadSoundCategory("Game");
    EXPECT_EQ(loadsOf("Sounds/truck.wav"), 1);
    EXPECT_EQ(loadsOf("lib/popups/audio/swish2.wav"), 1);
    EXPECT_EQ(loadsOf("Sounds/voice_truck.wav"), 1);
    EXPECT_NEAR(sound().getDuration("Game", "truck").get<double>(), 800, 0.5);
    EXPECT_TRUE(sound().getDuration("Game", "ghost").is_null());
}

TEST_F(SoundTest, AVoicesCompletionArrivesWhenTheClockPassesItsLength) {
    std::vector<json> got;
    ASSERT_TRUE(sound().loadAndPlaySound("Game", "voice_truck", true, recordInto(got)));
    // The two advances bracket the 600 ms length: nothing may arrive by 590, and by 610 the
    // completion must be there, with completed true for a sound that ran to its end.
    fx.advance(590);
    EXPECT_TRUE(got.empty());
    fx.advance(20);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]["completed"], true);
}

TEST_F(SoundTest, AMissingFileIsOneErrorLineAndSilenceAndIsTriedAgain) {
    for (int i = 0; i < 2; ++i) {
        std::vector<json> got;
        EXPECT_FALSE(sound().loadAndPlaySound("Game", "ghost", false, recordInto(got)));
        EXPECT_EQ(got, (std::vector<json>{nullptr}));
    }
    EXPECT_TRUE(logged("Sound Game -> ghost not found. Bailing out."));
    // Two requests give two load attempts, so a file that turns up later can still be played
    // without restarting the module.
    EXPECT_EQ(loadsOf("Sounds/ghost.wav"), 2) << "a failed load is not kept";
    std::vector<json> got;
    // An unknown category and an unknown path are refused in the same way as a missing file, and
    // each still calls its completion.
    EXPECT_FALSE(sound().loadAndPlaySound("NoCategory", "x", false, recordInto(got)));
    EXPECT_FALSE(sound().loadAndPlaySoundFile("nowhere.mp3", recordInto(got)));
    EXPECT_EQ(got.size(), 2u);
    EXPECT_TRUE(ofKind("play").empty());
}

TEST_F(SoundTest, RandomPicksAgreeWithinOneSecond) {
    // Asking for "random" and leaving the name out both pick from the category. The clock is not
    // moved between the calls, so both fall within the same second and must pick the same file.
    sound().loadAndPlaySound("Game", "random");
    sound().loadAndPlaySound("Game");
    auto p = ofKind("play");
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].path, p[1].path);
    // The shared generator is left alone.
    engine::Rng copy = ctx.rng;
    sound().loadAndPlaySound("Game", "random");
    EXPECT_EQ(copy.next(), ctx.rng.next());
}

TEST_F(SoundTest, AMusicTrackThatDoesNotLoadLeavesTheFlagClear) {
    json section = kSection;
    // The music switch is on in this rig, so only the failed load can keep the track from
    // starting. The second init makes the module use this changed section.
    section["music"]["background"] = {"gone.ogg"};
    sound().init(section, true);
    sound().loadAndPlayMusic();
    EXPECT_FALSE(sound().musicPlaying());
    EXPECT_TRUE(plays(1).empty());
    EXPECT_TRUE(logged("Music/gone.ogg could not be loaded"));
}

TEST_F(SoundTest, FadeOutGivesChannelTwoItsVolumeBack) {
    // This sets a volume other than full, so that giving the old value back can be told from a
    // plain reset. It also records the first of the two volume events counted below.
    ctx.audio->setVolume(0.5, 2);
    sound().loadAndPlaySound("Game", "truck", true);
    sound().fadeOutSound();
    auto fade = ofKind("fade");
    ASSERT_EQ(fade.size(), 1u);
    EXPECT_EQ(fade[0].channel, 2);
    EXPECT_EQ(fade[0].time, 1000);
    // The fade takes 1000 ms and the volume returns at 1200. At 1190 the test's own setting is
    // still the only volume event; at 1210 the second one is there. The 34 ms of tolerance is
    // about one frame at 30 frames a second.
    fx.advance(1190);
    EXPECT_EQ(ofKind("volume").size(), 1u);
    fx.advance(20);
    auto volume = ofKind("volume");
    ASSERT_EQ(volume.size(), 2u);
    EXPECT_EQ(volume[1].volume, 0.5);
    EXPECT_NEAR(volume[1].t, 1200, 34);
}

TEST_F(SoundTest, InitResetsTheLocaleWithoutARecordedVoice) {
    EXPECT_TRUE(sound().hasRecordedVoiceForLanguage("en"));
    EXPECT_FALSE(sound().hasRecordedVoiceForLanguage("sv"));
    EXPECT_FALSE(sound().hasRecordedVoiceForLanguage(""));
    EXPECT_FALSE(sound().hasRecordedVoiceForLanguage(nullptr));
    // A language outside the list falls back to "en" and "en-US". Settings without a list count as
    // a list with no match, so "sv" is reset there too, but a section without settings leaves the
    // locale as it was.
    struct Case {
        const char* section;
        const char* language;
        const char* expectLanguage;
        const char* expectCountry;
    } cases[] = {
        {R"({"settings": {"recordedVoiceLanguages": ["en"]}})", "sv", "en", "en-US"},
        {R"({"settings": {"recordedVoiceLanguages": ["en", "sv"]}})", "sv", "sv", "sv-SE"},
        {R"({"settings": {}})", "sv", "en", "en-US"},
        {R"({"sfx": {}})", "sv", "sv", "sv-SE"},
    };
    for (const auto& c : cases) {
        // The locale is set again in every round, because the init of the round before may have
        // replaced it.
        ctx.locale.localeLanguage = c.language;
        ctx.locale.localeLanguageAndCountry = "sv-SE";
        sound().init(json::parse(c.section), true);
        EXPECT_EQ(ctx.locale.localeLanguage, c.expectLanguage) << c.section;
        EXPECT_EQ(ctx.locale.localeLanguageAndCountry, c.expectCountry) << c.section;
    }
}

TEST(SoundWithoutSection, EveryPlayIsRefusedAndCompletes) {
    Tree tree;
    testing_support::EngineFixture fx{{.contentWidth = 480, .contentHeight = 320, .drawEveryFrame = false},
                                      tree.path()};
    engine::RecordingNativeServices native{fx.engine().completions()};
    foundation::Logger logger{[](const std::string&) {}};
    foundation::AppContext ctx{fx.engine(), fx.storage(), native,
                               *engine::DeviceProfile::builtIn("simulator"), logger};
    ctx.audio = std::make_unique<engine::RecordingAudio>(fx.engine().loop(), fx.engine().storage());
    ctx.state = std::make_unique<foundation::StateStore>(ctx.engine.systemListeners(), ctx.storage,
                                                         ctx.logger, ctx.rng);
    // With the switch on, the refusal below can only come from the section that was never given.
    ctx.state->set("sound", true);
    // The module is declared last and so destroyed first, while the context's audio and state that
    // it points to still exist.
    foundation::Sound sound(ctx.engine, ctx.audio.get(), ctx.state.get(), ctx.locale, ctx.logger,
                            ctx.rng);  // init is never called
    int calls = 0;
    // Only a null completion is counted, and no frame runs before the count is checked, so it has
    // to arrive during the call.
    EXPECT_FALSE(
        sound.loadAndPlaySound("Game", "random", false, [&](const json& e) { calls += e.is_null(); }));
    EXPECT_FALSE(sound.isMusicAvailable());
    sound.loadAndPlayMusic();
    EXPECT_EQ(calls, 1);
    // Channels 1 and 2 are kept out of the free choice even though init never ran.
    EXPECT_EQ(ctx.audio->reservedChannels(), 2);
}

}  // namespace
