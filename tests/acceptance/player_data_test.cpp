// The player's files through the whole app, headless, in one data folder per test: two launches
// (data.json and state.json written on exit and read back, both launch counters, the creation
// time), the legacy keys and the rated flag, corrupt files kept as .bad, wrong types in data.json.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "engine/scene/scene_manager.hpp"
#include "foundation/persistence/state.hpp"
#include "foundation/persistence/user_data.hpp"
#include "support/app_harness.hpp"

namespace {

using nlohmann::json;
using testing_support::AppHarness;

// Matches the random (version 4) form in lower case: the third group must start with 4 and the
// fourth with 8, 9, a or b. A group such as 4abc passes there, while 1abc or 4ABC does not.
const std::regex kUuid("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");

// gtest builds a new fixture for each test, so launches share a folder only within one test. What
// the app writes on exit can be read only after h.quit(), so the tests quit first and then look at
// the files.
class PlayerData : public ::testing::Test {
  protected:
    std::filesystem::path docs() const { return h.dataDir() / "documents"; }
    std::filesystem::path support() const { return h.dataDir() / "application-support"; }
    // The stream is not checked: a missing file reads as an empty string. A comparison with
    // expected text then fails, and json::parse throws, which gtest reports as a failure of the
    // test.
    static std::string read(const std::filesystem::path& p) {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Makes the folders itself because it runs before the launch that would need them. The stream
    // is a temporary, closed at the end of its statement, so the text is on disk before the app
    // starts.
    static void put(const std::filesystem::path& p, const std::string& text) {
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }
    // Parses the file anew at every call, so a kept result is a snapshot; call it again after a
    // quit or a suspend to see what was written.
    json dataJson() const { return json::parse(read(docs() / "data.json")); }
    json stateJson() const { return json::parse(read(support() / "state.json")); }
    // The app reached its first scene: it started.
    void expectRunning(app::GameApp& g) {
        // Moves the app's clock on, so checks on the state right after start-up belong before this
        // call.
        g.advance(600);
        EXPECT_EQ(g.engine().scenes().getSceneName("current"), "Classes.Scenes.splash");
    }

    AppHarness h;
};

TEST_F(PlayerData, TwoLaunchesInOneDataFolder) {
    auto* first = h.launch({.seed = 1});
    ASSERT_TRUE(first);
    auto& ctx1 = first->ctx();
    // Start-up wrote data.json at once with the defaults and a new installation id.
    json d = dataJson();
    EXPECT_EQ(d.size(), 4u);
    EXPECT_EQ(d["rateApp"], false);
    EXPECT_EQ(d["scratchMode"], 1);
    // The file holds the default 1 while memory already holds 2: start-up saves before it counts
    // the launch, and the file catches up only at the next save.
    EXPECT_EQ(d["numLaunch"], 1);
    ASSERT_TRUE(d["uuid"].is_string());
    const std::string uuid = d["uuid"];
    EXPECT_TRUE(std::regex_match(uuid, kUuid)) << uuid;
    EXPECT_EQ(ctx1.userData->uuid, uuid);
    EXPECT_EQ(ctx1.userData->numLaunch, 2) << "the first run counts as launch 2";
    // This counter is separate from the one in data.json and has no such head start: the first run
    // is 1 here and 2 there.
    EXPECT_EQ(ctx1.state->get("numLaunch"), 1);
    const auto& content = first->services().game.content;
    EXPECT_EQ(content.packs.size(), 20u);
    EXPECT_EQ(content.packs[0].name, "Scratch4");
    EXPECT_EQ(ctx1.packageName, "com.Tarnwhistle.Mottlebay");
    EXPECT_EQ(content.colorImage.width, 570);
    EXPECT_EQ(ctx1.state->get("music"), true) << "from lib/configuration/default_state.json";
    EXPECT_EQ(ctx1.state->get("sound"), true);
    // A copy, like uuid above, so both can still be compared after this launch has ended.
    const json created = ctx1.state->get("creation_time");
    ASSERT_TRUE(created.is_number_integer());
    EXPECT_FALSE(std::filesystem::exists(support() / "state.json")) << "state.json waits for suspend or exit";
    expectRunning(*first);
    h.quit();

    // Launch 1's exit wrote both files.
    d = dataJson();
    // Compares the whole object, so an extra key fails as well as a wrong value; key order does
    // not matter.
    EXPECT_EQ(d, (json{{"rateApp", false}, {"scratchMode", 1}, {"numLaunch", 2}, {"uuid", uuid}}));
    json st = stateJson();
    EXPECT_EQ(st["creation_time"], created);
    EXPECT_EQ(st["numLaunch"], 1);
    EXPECT_EQ(st["useParentGate"], false) << "the simulator poses as Amazon";
    EXPECT_FALSE(st.contains("stathat_new_user_reported"))
        << "no account key: the new user was never counted";
    EXPECT_TRUE(st["uuid"].is_string());
    EXPECT_FALSE(st.contains("packageName")) << "run-only keys are never written";

    // A different seed on purpose: with the same one a newly drawn id could equal the old one, and
    // the uuid checks below would not show that it was read from the file.
    auto* second = h.launch({.seed = 2});
    ASSERT_TRUE(second);
    auto& ctx2 = second->ctx();
    EXPECT_EQ(ctx2.userData->numLaunch, 3);
    EXPECT_EQ(ctx2.userData->uuid, uuid);
    EXPECT_EQ(ctx2.state->get("numLaunch"), 2);
    EXPECT_EQ(ctx2.state->get("creation_time"), created);
    EXPECT_EQ(ctx2.state->get("uuid"), st["uuid"]);
    // The file lacked this key after launch 1, so the value must have been set again by this run.
    EXPECT_EQ(ctx2.state->get("packageName"), "com.Tarnwhistle.Mottlebay");
    expectRunning(*second);
    h.quit();
    EXPECT_EQ(dataJson()["numLaunch"], 3);
    EXPECT_EQ(stateJson()["numLaunch"], 2);
    EXPECT_EQ(stateJson()["creation_time"], created);
}

TEST_F(PlayerData, SuspendWritesBothFilesToo) {
    auto* g = h.launch({.device = "iphone"});
    ASSERT_TRUE(g);
    // Changes memory only. As 3 is not the default, finding it on disk below shows that the
    // suspend saved it; there is no quit here that could have written it instead.
    g->ctx().userData->scratchMode = 3;
    g->engine().inject(engine::SystemEvent{engine::SystemEventType::ApplicationSuspend});
    g->advance(34);
    EXPECT_EQ(dataJson()["scratchMode"], 3);
    EXPECT_EQ(dataJson()["numLaunch"], 2);
    EXPECT_EQ(stateJson()["useParentGate"], true) << "a kids' game on an Apple device";
}

TEST_F(PlayerData, LegacyKeysAreRenamedAndTheRatedFlagBecomesHasRatedGame) {
    // Both the old and the new music key are present and disagree: the old one's false must win
    // over true. The sound key exists under its old name only.
    put(support() / "state.json",
        R"({"music_active": false, "sound_enabled": false, "music": true, "numLaunch": 6, "uuid": "s"})");
    put(docs() / "data.json", R"({"rateApp": true, "scratchMode": 2, "numLaunch": 9, "uuid": "d"})");
    auto* g = h.launch();
    ASSERT_TRUE(g);
    auto& ctx = g->ctx();
    EXPECT_TRUE(ctx.userData->rateApp);
    EXPECT_EQ(ctx.userData->scratchMode, 2);
    // Each file's counter goes on from its own value: 9 becomes 10 here, and 6 becomes 7 in the
    // state below.
    EXPECT_EQ(ctx.userData->numLaunch, 10);
    EXPECT_EQ(ctx.userData->uuid, "d");
    EXPECT_EQ(ctx.state->get("music"), false);
    EXPECT_EQ(ctx.state->get("sound"), false);
    EXPECT_FALSE(ctx.state->has("music_active"));
    EXPECT_FALSE(ctx.state->has("sound_enabled"));
    // The flag crosses files: rateApp in data.json sets this key in the state, and rateApp itself
    // stays true.
    EXPECT_EQ(ctx.state->get("hasRatedGame"), true);
    EXPECT_EQ(ctx.state->get("numLaunch"), 7);
    EXPECT_GE(h.find("[state] Legacy rateapp"), 0);
    h.quit();
    json st = stateJson();
    EXPECT_FALSE(st.contains("music_active"));
    EXPECT_FALSE(st.contains("sound_enabled"));
    EXPECT_EQ(st["music"], false);
    EXPECT_EQ(st["sound"], false);
    EXPECT_EQ(st["hasRatedGame"], true);
    EXPECT_EQ(dataJson()["rateApp"], true);
}

TEST_F(PlayerData, CorruptFilesSurviveAsBadAndTheAppStarts) {
    // Cut off after a key, whereas the state text below has a doubled comma; neither parses.
    const std::string badData = R"({"rateApp": true, "numLaunch": )";
    const std::string badState = "{\"numLaunch\": 4,,}";
    put(docs() / "data.json", badData);
    put(support() / "state.json", badState);
    auto* g = h.launch();
    ASSERT_TRUE(g);
    auto& ctx = g->ctx();
    EXPECT_EQ(read(docs() / "data.json.bad"), badData);
    EXPECT_EQ(read(support() / "state.json.bad"), badState);
    EXPECT_EQ(h.linesWith("data.json does not decode").size(), 1u);
    EXPECT_EQ(h.linesWith("state.json does not decode").size(), 1u);
    // Nothing is salvaged from the readable part: the broken text said true, and the state's count
    // restarts at 1 instead of going from 4 to 5.
    EXPECT_FALSE(ctx.userData->rateApp);
    EXPECT_EQ(ctx.userData->numLaunch, 2);
    EXPECT_TRUE(std::regex_match(ctx.userData->uuid, kUuid));
    EXPECT_EQ(ctx.state->get("numLaunch"), 1);
    EXPECT_EQ(ctx.state->get("music"), true);
    EXPECT_FALSE(ctx.state->has("hasRatedGame"));
    const std::string uuid = ctx.userData->uuid;
    expectRunning(*g);
    h.quit();
    EXPECT_EQ(dataJson()["uuid"], uuid);
    EXPECT_EQ(dataJson()["numLaunch"], 2);
    EXPECT_EQ(stateJson()["numLaunch"], 1);
    EXPECT_EQ(read(docs() / "data.json.bad"), badData);
    EXPECT_EQ(read(support() / "state.json.bad"), badState);

    // The next launch reads the good files and leaves the kept copies alone.
    auto* next = h.launch();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->ctx().userData->numLaunch, 3);
    // Lines of both launches are counted together: the first left two, so the second added none.
    EXPECT_EQ(h.linesWith("does not decode").size(), 2u);
}

// A link that leads nowhere in place of a player's file: the new file takes the link's place
// (nothing is made where it pointed) and one line keeps the name it led to. A file made
// read-only keeps its bytes and its mode across the run.
TEST_F(PlayerData, LinksThatLeadNowhereAndReadOnlyFilesAreNotLostSilently) {
    // The folder "gone" is never created, so both links dangle.
    const auto nowhereData = h.dataDir() / "gone/data.json", nowhereState = h.dataDir() / "gone/state.json";
    std::filesystem::create_directories(docs());
    std::filesystem::create_directories(support());
    std::filesystem::create_symlink(nowhereData, docs() / "data.json");
    std::filesystem::create_symlink(nowhereState, support() / "state.json");
    auto* g = h.launch();
    ASSERT_TRUE(g);
    expectRunning(*g);
    h.quit();
    for (const auto& [file, target] :
         {std::pair{docs() / "data.json", nowhereData}, std::pair{support() / "state.json", nowhereState}}) {
        // symlink_status looks at the entry itself; a plain status would follow a link and accept
        // one that leads to a regular file.
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(file))) << file;
        EXPECT_FALSE(std::filesystem::exists(target)) << target;
        EXPECT_EQ(h.linesWith(file.string() + " was a link to " + target.string() +
                              ", which leads nowhere; the new file takes its place")
                      .size(),
                  1u)
            << file;
    }

    const auto readOnly = std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                          std::filesystem::perms::others_read;
    const std::string kept = read(docs() / "data.json");
    std::filesystem::permissions(docs() / "data.json", readOnly);
    // The launch counter alone would change the bytes at the exit save, so equal bytes afterwards
    // show that the file was not rewritten.
    ASSERT_TRUE(h.launch());
    h.quit();
    EXPECT_EQ(read(docs() / "data.json"), kept);
    EXPECT_EQ(std::filesystem::status(docs() / "data.json").permissions(), readOnly);
    EXPECT_EQ(h.linesWith("keeping " + (docs() / "data.json").string() + " as it is: it is read-only").size(),
              1u);
}

TEST_F(PlayerData, WrongTypesInDataJsonTakeTheDefaultsForThoseKeysOnly) {
    // Row one: the string "true" is no boolean, so rateApp is false, and 5 counts up to 6. Row
    // two: scratchMode 0 has the right type but still yields 1, and the string "5" falls back to
    // 1, then counts to 2. Row three: 4.5 is no whole number, so again 2, and the numeric uuid is
    // replaced.
    struct Case {
        const char* data;
        bool rateApp;
        int scratchMode, numLaunch;  // numLaunch after start-up's +1
        const char* uuid;            // null: a new one
    } cases[] = {
        {R"({"rateApp": "true", "scratchMode": 3, "numLaunch": 5, "uuid": "keep"})", false, 3, 6, "keep"},
        {R"({"rateApp": true, "scratchMode": 0, "numLaunch": "5", "uuid": "keep"})", true, 1, 2, "keep"},
        {R"({"rateApp": false, "scratchMode": 2, "numLaunch": 4.5, "uuid": 7})", false, 2, 2, nullptr},
    };
    for (const auto& c : cases) {
        // A harness for each case, so that no case finds the files of the one before; the
        // fixture's own is not used.
        AppHarness run;
        put(run.dataDir() / "documents/data.json", c.data);
        auto* g = run.launch();
        ASSERT_TRUE(g) << c.data;
        auto& ctx = g->ctx();
        EXPECT_EQ(ctx.userData->rateApp, c.rateApp) << c.data;
        EXPECT_EQ(ctx.userData->scratchMode, c.scratchMode) << c.data;
        EXPECT_EQ(ctx.userData->numLaunch, c.numLaunch) << c.data;
        // A new id cannot be known beforehand, so only its form is checked.
        if (c.uuid)
            EXPECT_EQ(ctx.userData->uuid, c.uuid) << c.data;
        else
            EXPECT_TRUE(std::regex_match(ctx.userData->uuid, kUuid)) << c.data;
        // The next save writes the defaults over those keys: what the file was is kept first.
        EXPECT_EQ(read(run.dataDir() / "documents/data.json.bad"), c.data);
        EXPECT_FALSE(run.linesWith("[UserData]").empty()) << c.data;
        g->advance(600);
        EXPECT_EQ(g->engine().scenes().getSceneName("current"), "Classes.Scenes.splash") << c.data;
    }
}

TEST_F(PlayerData, SeededRunsDrawTheSameInstallationId) {
    // Two harnesses with a folder each: the ids can agree only through the seed, not through a
    // shared file.
    AppHarness a, b;
    auto* ga = a.launch({.seed = 99});
    auto* gb = b.launch({.seed = 99});
    ASSERT_TRUE(ga && gb);
    EXPECT_EQ(ga->ctx().userData->uuid, gb->ctx().userData->uuid);
    EXPECT_EQ(ga->ctx().state->get("uuid"), gb->ctx().state->get("uuid"));
    // The two files carry different ids even within one run, so one cannot stand in for the other.
    EXPECT_NE(ga->ctx().userData->uuid, ga->ctx().state->get("uuid"));
}

}  // namespace
