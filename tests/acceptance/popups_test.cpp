// The settings popup in the whole app, headless: opened as the game opens it (and by a script
// line), its switches are written to state.json at exit and heard at once: the music stops
// and starts, clicks stop; the gate row of this kids' game switches the gate on without a gate.
#include <fstream>

#include <gtest/gtest.h>

#include "engine/platform/headless/recording_audio.hpp"
#include "foundation/audio/sound.hpp"
#include "support/app_harness.hpp"

namespace {

using testing_support::AppHarness;

const engine::DisplayObject* findNamed(const engine::DisplayObject& obj, const std::string& name) {
    if (obj.name == name && !obj.isRemoved()) return &obj;
    for (size_t i = 0; i < obj.childCount(); ++i)
        if (const auto* found = findNamed(*obj.childAt(i), name)) return found;
    return nullptr;
}

struct GameRun {
    // The audio record is kept only for an audio log.
    GameRun() : g(h.launch({.audioLog = h.dataDir() / "audio.jsonl"})) {}
    void press(const std::string& layer) {
        const auto* obj = findNamed(g->engine().display().stage(), layer);
        ASSERT_TRUE(obj) << "no layer " << layer;
        const engine::Point p = obj->localToContent({0, 0});
        g->engine().inject(engine::TouchInput{engine::TouchPhase::Began, p.x, p.y, 1, true});
        g->advance(34);
        g->engine().inject(engine::TouchInput{engine::TouchPhase::Ended, p.x, p.y, 1, true});
        g->advance(34);
    }
    engine::RecordingAudio& audio() { return static_cast<engine::RecordingAudio&>(*g->ctx().audio); }
    int clicks() {
        int n = 0;
        for (const auto& e : audio().eventsOf("play")) n += e.path.find("Clicks/click") != std::string::npos;
        return n;
    }
    bool musicOn() { return audio().isChannelPlaying(foundation::Sound::kMusicChannel); }
    // Read after the run has ended.
    static nlohmann::json readState(const std::filesystem::path& file) {
        std::ifstream in(file);
        return nlohmann::json::parse(in, nullptr, false);
    }

    AppHarness h;
    app::GameApp* g;
};

TEST(PopupsAcceptance, SettingsSwitchesAreSavedAndHeard) {
    GameRun r;
    ASSERT_TRUE(r.g);
    r.g->advance(1000);
    r.g->ctx().sound->loadAndPlayMusic();
    r.g->advance(100);
    ASSERT_TRUE(r.musicOn());
    ASSERT_TRUE(r.g->openPopup("AppSettingsPopup"));
    r.g->advance(100);
    const int clicksBefore = r.clicks();
    r.press("MusicButton");
    EXPECT_FALSE(r.musicOn()) << "the music stops at once";
    r.press("SoundButton");
    EXPECT_EQ(r.clicks(), clicksBefore + 2) << "both clicked: sound was on";
    r.press("MusicButton");
    EXPECT_TRUE(r.musicOn()) << "music back on";
    EXPECT_EQ(r.clicks(), clicksBefore + 2) << "clicks stop with the sound switch";
    r.press("MusicButton");
    r.press("ParentGateButton");  // off to on needs nobody
    r.press("CloseButton");
    EXPECT_FALSE(findNamed(r.g->engine().display().stage(), "SoundButton"));
    const auto file = r.g->storage().pathFor("state.json", engine::BaseDir::ApplicationSupport);
    r.h.quit();  // the exit event saves the store
    auto saved = GameRun::readState(file);
    ASSERT_TRUE(saved.is_object());
    EXPECT_EQ(saved["sound"], false);
    EXPECT_EQ(saved["music"], false);
    EXPECT_EQ(saved["useParentGate"], true);
}

TEST(PopupsAcceptance, AScriptLineOpensAPopupForTheTreeDumpAndScreenshots) {
    testing_support::TempDir dir;
    const auto script = dir.path() / "popup.jsonl";
    const auto tree = dir.path() / "tree.json";
    std::ofstream(script) << R"({"at": 600, "popup": "AppSettingsPopup"})"
                          << "\n"
                          << R"({"at": 700, "popup": "ParentGatePopup"})"
                          << "\n"
                          << R"({"at": 800, "popup": "ParentLock"})"
                          << "\n"
                          << R"({"at": 1500, "dumpTree": ")" << tree.string() << "\"}\n";
    AppHarness h;
    auto* g = h.launch({.script = script});
    ASSERT_TRUE(g);
    EXPECT_EQ(g->run(), 0);
    std::ifstream in(tree);
    const std::string dump((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const char* name :
         {"\"SoundButton\"", "\"TextBackground\"", "\"WIN_SAMPLE\"", "\"BUT_9\"", "\"popupOverlay\""})
        EXPECT_NE(dump.find(name), std::string::npos) << name;
}

}  // namespace
