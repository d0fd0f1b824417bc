// The whole app, headless, with the runner's --audio-log: the game's real sounds and music
// through the sound module, across a suspend and a resume, read back from the written file;
// and --say through the speech engine's twin.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "acceptance/audio_log_volumes.hpp"
#include "engine/platform/headless/recording_text_to_speech.hpp"
#include "foundation/audio/sound.hpp"
#include "support/app_harness.hpp"

namespace {

using nlohmann::json;
using testing_support::AppHarness;

using testing_support::readLines;

// Time moves only through advance, so the events fall in a fixed order: music, voice and click,
// then the suspend and the resume. What the app wrote is checked after that, from the file alone.
TEST(AudioLog, RecordsTheGamesSoundsAcrossSuspendAndResume) {
    AppHarness h;
    auto log = h.dataDir() / "audio.jsonl";
    auto* g = h.launch({.audioLog = log});
    ASSERT_TRUE(g);
    auto& sound = *g->ctx().sound;
    ASSERT_TRUE(sound.initialised()) << "settings.json has a sound section";

    g->advance(100);
    sound.loadAndPlayMusic();
    std::vector<json> voice;
    // The callback collects each end event in voice, so the size check below also catches a voice
    // that ends twice, and "completed" tells a natural end from a cut one.
    EXPECT_TRUE(
        sound.loadAndPlaySound("Game", "voice_truck", true, [&](const json& e) { voice.push_back(e); }));
    EXPECT_TRUE(sound.loadAndPlaySound("clicks", "click"));
    g->advance(5000);
    ASSERT_EQ(voice.size(), 1u) << "the rendered voice ends within five seconds";
    EXPECT_EQ(voice[0]["completed"], true);

    g->engine().inject(engine::SystemEvent{engine::SystemEventType::ApplicationSuspend});
    g->advance(100);
    g->engine().inject(engine::SystemEvent{engine::SystemEventType::ApplicationResume});
    g->advance(100);
    // The app is ended before the log is read back, so the lines are checked once nothing more
    // will be played.
    h.quit();

    auto lines = readLines(log);
    ASSERT_FALSE(lines.empty());
    std::vector<json> musicPlays;
    int voiceLoads = 0;
    for (const auto& l : lines) {
        // readLines turns a line that isn't JSON into a discarded value, which is no object, so a
        // broken line stops the test here before its keys are looked up.
        ASSERT_TRUE(l.is_object());
        ASSERT_TRUE(l.contains("t") && l.contains("op")) << l;
        if (l["op"] == "play" && l["channel"] == 1) musicPlays.push_back(l);
        if (l["op"] == "load" && l["path"] == "Resource/Sounds/Game/voice_truck.mp3") ++voiceLoads;
        EXPECT_FALSE(l.contains("error")) << l;
    }
    EXPECT_EQ(voiceLoads, 1);
    ASSERT_EQ(musicPlays.size(), 2u) << "once, and again after the resume";
    for (const auto& p : musicPlays) {
        EXPECT_EQ(p["loops"], -1);
        EXPECT_TRUE(p["path"].get<std::string>().starts_with("Resource/Sounds/Music/")) << p;
    }
    // The second play must come from the resume: 5000 ms pass before the suspend and 100 ms more
    // before the resume, so the two starts lie over 5000 ms apart.
    EXPECT_GT(musicPlays[1]["t"].get<double>(), musicPlays[0]["t"].get<double>() + 5000);
}

TEST(AudioLog, SayGoesToTheSpeechEngine) {
    AppHarness h;
    auto* g = h.launch({.say = "Fire truck"});
    ASSERT_TRUE(g);
    g->advance(200);
    auto* twin = dynamic_cast<engine::RecordingTextToSpeech*>(g->ctx().textToSpeech.get());
    ASSERT_TRUE(twin);
    std::vector<std::string> said;
    for (const auto& r : twin->record())
        if (r["op"] == "speak") said.push_back(r["text"]);
    // Comparing the whole list makes a phrase spoken twice fail as well as one never spoken.
    EXPECT_EQ(said, (std::vector<std::string>{"Fire truck"}));
}

// Without --audio-log nothing asks for the record, so a long run keeps none.
TEST(AudioLog, WithoutTheOptionNoRecordIsKept) {
    AppHarness h;
    auto* g = h.launch({});
    ASSERT_TRUE(g);
    auto& sound = *g->ctx().sound;
    // Music and a click are really started here, so an empty record below can't come from a silent
    // run.
    sound.loadAndPlayMusic();
    EXPECT_TRUE(sound.loadAndPlaySound("clicks", "click"));
    g->advance(1000);
    EXPECT_FALSE(g->ctx().audio->keepsRecord());
    EXPECT_TRUE(g->ctx().audio->events().empty());
}

}  // namespace
