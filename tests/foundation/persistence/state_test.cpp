// The state store: run-only shadowing, the load (saved state in application
// support or documents, the defaults file with a new uuid, the launch count, the legacy
// takeover of rateApp and the legacy key renames), saving on suspend and exit, a corrupt
// state.json kept as .bad, failed saves, the DUMP lines; and the configuration loader.
#include "foundation/persistence/state.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <sstream>

#include "engine/platform/headless/recording_native_services.hpp"
#include "foundation/config/configuration.hpp"
#include "foundation/startup/app_context.hpp"
#include "support/engine_fixture.hpp"

namespace foundation {
namespace {

using nlohmann::json;

// Matches a version 4 uuid: the third group must start with 4 and the fourth with 8, 9, a or b.
// Only lower-case digits match, and the anchors refuse text before or after the id.
const std::regex kUuid("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");

// The order of the members matters: native, logger and ctx are each built from members above them,
// and store comes last, so it is destroyed while the engine, the storage, the logger and the
// random source it was given still exist.
class StateTest : public ::testing::Test {
  protected:
    // The fixed seed makes the drawn uuids repeat from run to run. load() does not seed again, so
    // two stores in one test draw different ids.
    StateTest() { ctx.rng.seed(3); }
    std::filesystem::path support() const { return fx.dataDir() / "application-support"; }
    std::filesystem::path docs() const { return fx.dataDir() / "documents"; }
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next load reads it. It replaces an existing file but creates no folder: the parent must be
    // there already.
    static void put(const std::filesystem::path& p, const std::string& text) { std::ofstream(p) << text; }
    // A missing file reads as an empty text, so a test that cares whether the file is there checks
    // exists() as well.
    static std::string read(const std::filesystem::path& p) {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Parsing throws when the file is missing or broken, which fails the test that expected a
    // save.
    json saved() const { return json::parse(read(support() / "state.json")); }
    // A fresh store, as a new launch makes one.
    StateStore& load() {
        // The old store goes before the new one is built, so two stores never listen to the same
        // system events at once. References returned by an earlier load() dangle from here on;
        // tests that go on after a second load use store or the new reference.
        store.reset();
        store = std::make_unique<StateStore>(ctx.engine.systemListeners(), ctx.storage, logger, ctx.rng);
        return *store;
    }
    // Counts the log entries that contain both texts. An entry counts once however often a text
    // occurs in it, and entries pile up over the whole test unless logged is cleared.
    int lines(const std::string& a, const std::string& b = "") const {
        int n = 0;
        for (const auto& l : logged) n += l.find(a) != std::string::npos && l.find(b) != std::string::npos;
        return n;
    }

    testing_support::EngineFixture fx;  // resources: the real tree, with the defaults file
    engine::RecordingNativeServices native{fx.engine().completions()};
    // Declared before logger, whose callback appends to it.
    std::vector<std::string> logged;
    Logger logger{[this](const std::string& text) { logged.push_back(text); }};
    AppContext ctx{fx.engine(), fx.storage(), native, *engine::DeviceProfile::builtIn("simulator"), logger};
    std::unique_ptr<StateStore> store;
};

TEST_F(StateTest, RunOnlyValueShadowsTheStoredOneUntilItIsRemoved) {
    auto& s = load();
    s.set("k", 5);
    // The third argument false puts the value in the run-only table, which get() looks at before
    // the stored one.
    s.set("k", 7, false);
    EXPECT_EQ(s.get("k"), 7);
    EXPECT_TRUE(s.has("k"));
    // Null removes the run-only entry instead of storing a null; a stored null would go on hiding
    // the 5.
    s.set("k", nullptr, false);
    EXPECT_EQ(s.get("k"), 5) << "removing the run-only value uncovers the stored one";
    // The shadow is put back before the save, so that get() would give 7 while the file must get
    // 5. That tells saving the stored table apart from saving what get() shows.
    s.set("k", 7, false);
    ASSERT_TRUE(s.save());
    EXPECT_EQ(saved()["k"], 5) << "only the stored value is saved";
    EXPECT_EQ(load().get("k"), 5);
}

// A false in the run-only table is a value like another. A lookup that tested the value instead of
// the key's presence would fall through to the stored true.
TEST_F(StateTest, RunOnlyFalseShadowsAStoredTrue) {
    auto& s = load();
    s.set("music", true);
    s.set("music", false, false);
    EXPECT_EQ(s.get("music"), false);
    EXPECT_TRUE(s.has("music"));
    s.set("music", nullptr, false);
    EXPECT_EQ(s.get("music"), true);
}

TEST_F(StateTest, SettingNothingRemovesTheKeyFromThatTableOnly) {
    auto& s = load();
    s.set("a", "x");
    s.set("a", "y", false);
    s.set("a", nullptr);  // the stored value goes; the run-only one stays
    EXPECT_EQ(s.get("a"), "y");
    // stored() shows the saved table alone. get() could not prove the removal here, since the
    // run-only "y" hides it.
    EXPECT_FALSE(s.stored().contains("a"));
    s.set("a", nullptr, false);
    EXPECT_FALSE(s.has("a"));
    // An unknown key gives null rather than an error, so get() alone cannot tell a missing key
    // from a null one; has() does.
    EXPECT_TRUE(s.get("a").is_null());
    s.set("only-run", 1, false);
    ASSERT_TRUE(s.save());
    EXPECT_FALSE(saved().contains("only-run"));
    EXPECT_FALSE(load().has("only-run"));
}

TEST_F(StateTest, FirstLaunchStartsFromTheDefaultsFileWithANewUuid) {
    auto& s = load();
    EXPECT_EQ(lines("[state] initialize state"), 1);
    EXPECT_EQ(lines("[state] Couldn't find saved state. Using default"), 1);
    EXPECT_EQ(s.get("music"), true);
    EXPECT_EQ(s.get("sound"), true);
    EXPECT_EQ(s.get("numLaunch"), 1) << "the defaults file has no numLaunch";
    ASSERT_TRUE(s.get("uuid").is_string());
    // Copied out of the store, because the next load() destroys the one s refers to.
    std::string uuid = s.get("uuid");
    EXPECT_TRUE(std::regex_match(uuid, kUuid)) << uuid;
    EXPECT_FALSE(std::filesystem::exists(support() / "state.json")) << "nothing is written before a save";

    // Without a save, the next launch starts from the defaults again with another uuid.
    EXPECT_EQ(load().get("numLaunch"), 1);
    // The random source carries on from where the first load left it, so a second draw gives
    // another id even with a fixed seed.
    EXPECT_NE(store->get("uuid"), uuid);
    ASSERT_TRUE(store->save());
    std::string kept = store->get("uuid");
    auto& again = load();
    EXPECT_EQ(again.get("numLaunch"), 2);
    EXPECT_EQ(again.get("uuid"), kept);
    // Counted over three loads: the first two found no file, the third found the one just saved.
    EXPECT_EQ(lines("Couldn't find saved state"), 2);
}

// Without its switches a new player would hear no sound effects at all: a defaults file that
// gives no object gives the built-in defaults, with one line saying why.
TEST_F(StateTest, ADefaultsFileThatGivesNoObjectGivesTheBuiltInDefaults) {
    // One defaults file per row and the reason the warning must give for it.
    struct Row {
        std::optional<std::string> text;  // none: the file is missing
        const char* why;
    };
    // The last row is balanced and so well-formed JSON, but 100000 levels deep. It must be refused
    // as undecodable and end in the defaults like the others.
    const Row rows[] = {{std::nullopt, "is missing"},
                        {"{\"music\": tru", "does not decode"},
                        {"[true, true]", "is not an object"},
                        {std::string(100000, '[') + std::string(100000, ']'), "does not decode"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // Each row gets its own resources folder, while the data folder is shared. That works
        // because no row saves: a state.json left by one row would be loaded by the next, and the
        // defaults file would not be read.
        testing_support::TempDir resources;
        if (row.text) {
            std::filesystem::create_directories(resources.path() / "lib/configuration");
            put(resources.path() / StateStore::kDefaults, *row.text);
        }
        // Declared before the storage that is given it, so it is destroyed after it.
        engine::Log log;
        engine::Storage storage(engine::StorageDirs::forDataDir(resources.path(), fx.dataDir()), log);
        AppContext other{fx.engine(), storage, native, *engine::DeviceProfile::builtIn("simulator"), logger};
        logged.clear();
        StateStore s(other.engine.systemListeners(), other.storage, logger, other.rng);
        // The four keys are music, sound, numLaunch and uuid, which are checked one by one below.
        EXPECT_EQ(s.stored().size(), 4u);
        EXPECT_EQ(s.get("numLaunch"), 1);
        EXPECT_TRUE(s.get("uuid").is_string());
        EXPECT_EQ(s.get("music"), true);
        EXPECT_EQ(s.get("sound"), true);
        EXPECT_EQ(lines("[state] lib/configuration/default_state.json " + std::string(row.why) +
                        "; using the built-in defaults (music and sound on)"),
                  1);
        // The missing saved state is logged too, but not as a warning; the one warning is about
        // the defaults file.
        EXPECT_EQ(lines("WARNING"), 1);
    }
}

// A key the game reads that holds the wrong kind of value takes that key's default with one
// line; the rest of the file, keys the game does not know included, is kept.
TEST_F(StateTest, KeysOfTheWrongKindTakeTheirDefaultEachWithOneLine) {
    // Seven keys here hold the wrong kind and are warned about. The null counts as absent and is
    // dropped without a line, hasRatedGame is valid, and custom is a key the game does not know.
    const std::string text = R"({"music": "loud", "sound": 3, "uuid": 7, "creation_time": "yesterday",
        "useParentGate": "yes", "hasRatedGame": true, "nativeAdShown": 5, "numLaunch": -4,
        "stathat_new_user_reported": null, "custom": "kept"})";
    put(support() / "state.json", text);
    logged.clear();
    auto& s = load();
    EXPECT_EQ(s.get("music"), true);
    EXPECT_EQ(s.get("sound"), true);
    EXPECT_TRUE(std::regex_match(s.get("uuid").get<std::string>(), kUuid));
    // These keys have no default value to fall back to, so taking the default means that the key
    // is gone.
    EXPECT_FALSE(s.has("creation_time"));
    EXPECT_FALSE(s.has("useParentGate"));
    EXPECT_FALSE(s.has("nativeAdShown"));
    // Asked of the table itself, as get() would give null both for a dropped key and for a kept
    // null.
    EXPECT_FALSE(s.stored().contains("stathat_new_user_reported"));
    EXPECT_EQ(s.get("hasRatedGame"), true);
    EXPECT_EQ(s.get("numLaunch"), 1);
    EXPECT_EQ(s.get("custom"), "kept");
    for (const char* line :
         {"[state] music is not a flag; using the default", "[state] sound is not a flag; using the default",
          "[state] uuid is not a non-empty text; using the default",
          "[state] creation_time is not a number of seconds; using the default",
          "[state] useParentGate is not a flag; using the default",
          "[state] nativeAdShown is not a text; using the default",
          "[state] numLaunch is not a whole number of at least 0; counting from 1"})
        EXPECT_EQ(lines(line), 1) << line;
    EXPECT_EQ(lines("WARNING"), 7);
    // What the next save replaces is kept first, as it was.
    EXPECT_EQ(read(support() / "state.json.bad"), text);

    // Only a launch count of the wrong kind: that too is saved over, so it is kept as well.
    std::filesystem::remove(support() / "state.json.bad");
    put(support() / "state.json", R"({"numLaunch": "many", "uuid": "u"})");
    load();
    EXPECT_EQ(read(support() / "state.json.bad"), R"({"numLaunch": "many", "uuid": "u"})");
}

TEST_F(StateTest, SavedStateIsReadAndCountsTheLaunch) {
    put(support() / "state.json",
        R"({"numLaunch": 4, "uuid": "kept", "creation_time": 100, "music": false})");
    auto& s = load();
    EXPECT_EQ(lines("Couldn't find saved state"), 0);
    // The load adds the launch being made: 4 in the file becomes 5.
    EXPECT_EQ(s.get("numLaunch"), 5);
    EXPECT_EQ(s.get("uuid"), "kept");
    EXPECT_EQ(s.get("creation_time"), 100);
    EXPECT_EQ(s.get("music"), false);
    EXPECT_FALSE(s.has("sound")) << "the defaults are not merged into a saved state";
    EXPECT_FALSE(std::filesystem::exists(support() / "state.json.bad"));
}

TEST_F(StateTest, LaunchCountThatIsNotAWholeNumberStartsAgain) {
    // A text "4" is not converted and 2.5 is not rounded; both start at 1, like null and a missing
    // key. The extra x keeps the last table from being empty, which would count as no saved state
    // at all.
    for (const char* text : {R"({"numLaunch": "4", "x": 1})", R"({"numLaunch": 2.5, "x": 1})",
                             R"({"numLaunch": null, "x": 1})", R"({"x": 1})"}) {
        put(support() / "state.json", text);
        EXPECT_EQ(load().get("numLaunch"), 1) << text;
    }
    // A fraction of zero still makes a whole number: 3.0 counts as 3 and this launch makes it 4.
    put(support() / "state.json", R"({"numLaunch": 3.0})");
    EXPECT_EQ(load().get("numLaunch"), 4);
}

// A count at the largest number stays there: an old install must not pass for a new one to the
// caps and prompts that wait for launches. A damaged or hostile count must not wrap round to
// zero or below: it starts again at 1. Each says so.
TEST_F(StateTest, LaunchCountAtTheLargestStaysThereAndANonCountStartsAgain) {
    // The first is the largest signed 64-bit number and adding 1 would overflow it. The second
    // fits only an unsigned number and is brought down to the same limit. The third is one below,
    // so this launch just reaches the limit and is logged as well.
    for (const char* text :
         {R"({"numLaunch": 9223372036854775807})", R"({"numLaunch": 18446744073709551615})",
          R"({"numLaunch": 9223372036854775806})"}) {
        put(support() / "state.json", text);
        logged.clear();
        EXPECT_EQ(load().get("numLaunch"), json(9223372036854775807LL)) << text;
        EXPECT_EQ(lines("numLaunch has reached the largest count kept; it stays at 9223372036854775807"), 1);
    }
    // With an exponent these parse as floating point. 9.3e18 lies just above the signed 64-bit
    // limit of about 9.22e18, so it is refused before it can be converted. An integer that is too
    // large stays at the limit instead, as above.
    for (const char* text : {R"({"numLaunch": 1e300})", R"({"numLaunch": -1e300})",
                             R"({"numLaunch": 9.3e18})", R"({"numLaunch": -1})"}) {
        put(support() / "state.json", text);
        logged.clear();
        EXPECT_EQ(load().get("numLaunch"), 1) << text;
        EXPECT_EQ(lines("numLaunch is not a whole number of at least 0; counting from 1"), 1) << text;
    }
    // Two below the limit is the ordinary case: one is added and the result is still below it.
    put(support() / "state.json", R"({"numLaunch": 9223372036854775805})");
    EXPECT_EQ(load().get("numLaunch"), json(9223372036854775806LL));
}

// An empty object decodes without fault but holds nothing to keep, so the load treats it as a
// first launch.
TEST_F(StateTest, EmptySavedStateUsesTheDefaults) {
    put(support() / "state.json", "{}");
    auto& s = load();
    EXPECT_EQ(lines("Couldn't find saved state"), 1);
    EXPECT_EQ(s.get("music"), true);
    EXPECT_TRUE(s.has("uuid"));
    EXPECT_FALSE(std::filesystem::exists(support() / "state.json.bad")) << "an empty table is not corrupt";
}

TEST_F(StateTest, StateOnlyInTheDocumentsFolderIsReadAndSavedToApplicationSupport) {
    put(docs() / "state.json", R"({"numLaunch": 1, "uuid": "old-place", "useParentGate": false})");
    auto& s = load();
    EXPECT_EQ(s.get("uuid"), "old-place");
    EXPECT_EQ(s.get("numLaunch"), 2);
    // A save goes to application support even when the state was read from documents. From then on
    // the documents copy is no longer the one that is read.
    ASSERT_TRUE(s.save());
    EXPECT_EQ(saved()["uuid"], "old-place");
    EXPECT_EQ(saved()["useParentGate"], false);
    // Application support now wins.
    put(docs() / "state.json", R"({"uuid": "stale"})");
    EXPECT_EQ(load().get("uuid"), "old-place");
}

TEST_F(StateTest, CorruptStateIsKeptAsBadAndTheDefaultsAreUsed) {
    // Cut off in the middle of a value. The 9 that could still be made out is not rescued: the
    // count starts again at 1.
    const std::string text = R"({"numLaunch": 9, "uuid": )";
    put(support() / "state.json", text);
    auto& s = load();
    ASSERT_TRUE(std::filesystem::exists(support() / "state.json.bad"));
    EXPECT_EQ(read(support() / "state.json.bad"), text);
    EXPECT_EQ(lines("/WARNING:", "[state]"), 1);
    EXPECT_EQ(s.get("numLaunch"), 1);
    EXPECT_EQ(s.get("music"), true);
    // The save puts a fresh state.json in place and must leave the kept copy as it was.
    ASSERT_TRUE(s.save());
    EXPECT_EQ(saved()["numLaunch"], 1);
    EXPECT_EQ(read(support() / "state.json.bad"), text);
}

// An older state.json in documents that cannot be read at all would be hidden for ever by the
// fresh one saved to application support: it is moved aside as .bad, whole, with its line.
TEST_F(StateTest, AnUnreadableOlderStateIsKeptAsBadNotShadowed) {
    // Each case builds something at the given path that cannot be read as a state file: a folder,
    // or a file one byte over the size cap.
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
    } cases[] = {
        {"a folder", [](const auto& p) { std::filesystem::create_directories(p / "inside"); }},
        {"a file over the size cap",
         [](const auto& p) { put(p, std::string(engine::kMaxJsonFileBytes + 1, ' ')); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder case leaves a .bad folder with something in it, which remove() would refuse
        // to delete; remove_all() takes files and folders alike.
        std::filesystem::remove_all(docs() / "state.json.bad");
        // The save at the end of the previous round wrote this file. Left in place it would be
        // loaded first, and the unreadable one in documents would not come into play.
        std::filesystem::remove(support() / "state.json");
        c.make(docs() / "state.json");
        logged.clear();
        auto& s = load();
        EXPECT_TRUE(std::regex_match(s.get("uuid").get<std::string>(), kUuid));
        // Moved, not copied: the old name must be free afterwards.
        EXPECT_FALSE(std::filesystem::exists(docs() / "state.json"));
        EXPECT_TRUE(std::filesystem::exists(docs() / "state.json.bad"));
        EXPECT_EQ(
            lines(
                "[state] state.json in documents cannot be read; kept as state.json.bad, using the defaults"),
            1);
        ASSERT_TRUE(s.save());
    }
    // A readable older file is no business of this rule.
    std::filesystem::remove_all(docs() / "state.json.bad");
    std::filesystem::remove(support() / "state.json");
    put(docs() / "state.json", R"({"uuid": "docs"})");
    EXPECT_EQ(load().get("uuid"), "docs");
    EXPECT_FALSE(std::filesystem::exists(docs() / "state.json.bad"));
}

// The array decodes but is not an object, so it is set aside like a broken file. The load then
// tries documents before it turns to the defaults.
TEST_F(StateTest, CorruptApplicationSupportCopyFallsBackToTheDocumentsCopy) {
    put(support() / "state.json", "[1, 2, 3]");
    put(docs() / "state.json", R"({"uuid": "docs"})");
    EXPECT_EQ(load().get("uuid"), "docs");
    EXPECT_EQ(read(support() / "state.json.bad"), "[1, 2, 3]");
}

// music_active false replaces a music that is true, while sound_enabled creates a sound that was
// not there. The renaming is done in the stored table, so the next save writes only the new names.
TEST_F(StateTest, LegacyKeysAreRenamedAndTheOlderValueWins) {
    put(support() / "state.json",
        R"({"music_active": false, "music": true, "sound_enabled": false, "x": 1})");
    auto& s = load();
    EXPECT_EQ(s.get("music"), false);
    EXPECT_EQ(s.get("sound"), false);
    EXPECT_FALSE(s.has("music_active"));
    EXPECT_FALSE(s.has("sound_enabled"));
    ASSERT_TRUE(s.save());
    EXPECT_FALSE(saved().contains("music_active"));
    EXPECT_FALSE(saved().contains("sound_enabled"));
    EXPECT_EQ(saved()["music"], false);
}

TEST_F(StateTest, EnableSoundStoresTheLegacyKeyThatTheNextLoadRenames) {
    auto& s = load();
    s.enableSound(false);
    EXPECT_EQ(lines("state: set sound enabled = false"), 1);
    EXPECT_EQ(s.get("sound_enabled"), false);
    // The call stores sound_enabled and leaves sound alone, so the two disagree for the rest of
    // this run. The next load renames the key, and the older name's value wins.
    EXPECT_EQ(s.get("sound"), true);
    ASSERT_TRUE(s.save());
    auto& next = load();
    EXPECT_EQ(next.get("sound"), false);
    EXPECT_FALSE(next.has("sound_enabled"));
}

TEST_F(StateTest, RatedFlagOfThePlayersDataBecomesHasRatedGameAtEveryLaunch) {
    put(docs() / "data.json", R"({"rateApp": true})");
    auto& s = load();
    EXPECT_EQ(s.get("hasRatedGame"), true);
    EXPECT_EQ(lines("[state] Legacy rateapp"), 1);
    // Even a false that was set and saved on purpose is turned back to true at the next load, as
    // long as data.json still says rateApp.
    s.set("hasRatedGame", false);
    ASSERT_TRUE(s.save());
    EXPECT_EQ(load().get("hasRatedGame"), true) << "taken over again at the next launch";

    // A false or missing flag leaves the stored value alone.
    for (const char* text : {R"({"rateApp": false})", "{}", "not json"}) {
        // Through store and not s, which the load above has left dangling. Each round sets the
        // false again, so that a true could only come from the takeover.
        store->set("hasRatedGame", false);
        ASSERT_TRUE(store->save());
        put(docs() / "data.json", text);
        EXPECT_EQ(load().get("hasRatedGame"), false) << text;
    }
    std::filesystem::remove(docs() / "data.json");
    EXPECT_EQ(load().get("hasRatedGame"), false);
}

// The copy in application support decides alone: its false is the answer and the true in documents
// is not looked up. Once that copy is removed, documents is read.
TEST_F(StateTest, LegacyDataInApplicationSupportIsReadFirst) {
    put(support() / "data.json", R"({"rateApp": false})");
    put(docs() / "data.json", R"({"rateApp": true})");
    EXPECT_FALSE(load().has("hasRatedGame"));
    std::filesystem::remove(support() / "data.json");
    EXPECT_EQ(load().get("hasRatedGame"), true);
}

TEST_F(StateTest, SavesOnSuspendAndOnExit) {
    auto& s = load();
    s.set("k", 1);
    fx.engine().dispatchSystem({engine::SystemEventType::ApplicationSuspend});
    EXPECT_EQ(saved()["k"], 1);
    s.set("k", 2);
    // Resuming must not save: the table already holds 2 while the file still says 1, until the
    // exit event writes it.
    fx.engine().dispatchSystem({engine::SystemEventType::ApplicationResume});
    EXPECT_EQ(saved()["k"], 1);
    fx.engine().dispatchSystem({engine::SystemEventType::ApplicationExit});
    EXPECT_EQ(saved()["k"], 2);
}

TEST_F(StateTest, FailedSaveWarnsReturnsFalseAndKeepsTheTables) {
    auto& s = load();
    s.set("k", 1);
    // A plain file takes the place of the folder, so nothing can be written below it. This fails
    // whatever rights the test runs with.
    std::filesystem::remove_all(support());
    std::ofstream(support()) << "x";
    logged.clear();
    EXPECT_FALSE(s.save());
    EXPECT_EQ(lines("/WARNING:", "[state]"), 1);
    EXPECT_EQ(s.get("k"), 1);
    fx.engine().dispatchSystem(
        {engine::SystemEventType::ApplicationSuspend});  // the event's save fails quietly but for its warning
    EXPECT_EQ(lines("/WARNING:", "[state]"), 2);
}

TEST_F(StateTest, DumpLinesPrintOnlyWhenTheChannelIsAtDump) {
    auto& s = load();
    logged.clear();
    s.set("k", 5);
    // Called for the log line alone; below the DUMP level neither call may print.
    s.get("k");
    EXPECT_TRUE(logged.empty());
    logger.setLogLevel(Logger::DUMP, "state");
    s.set("k", 5);
    s.set("k", true, false);
    s.get("k");
    s.set("k", nullptr, false);
    // The run-only value is gone, so this line shows the stored 5 and has the other form, without
    // the non-persistant mark.
    s.get("k");
    s.get("none");
    s.has("none");
    // Each text must turn up in exactly one DUMP line. The texts are matched letter by letter, so
    // their spelling and the space at the end belong to the format.
    auto expect = [this](const std::string& text) { EXPECT_EQ(lines("/DUMP:", text), 1) << text; };
    expect("[state] State: set key k to 5 ");
    expect("[state] State: set key k (nonpersistant) to true ");
    expect("[state] state (non-persistant) [k] true ");
    expect("[state] State: set key k (nonpersistant) to nil ");
    expect("[state] [k] 5 ");
    expect("[state] [none] nil ");
    expect("[state] [none] exists = false ");
}

// --- the configuration loader ----------------------------------------------------------------------

TEST(Configuration, ReadsOneFilePerSubjectAndComplainsAboutMissingOnes) {
    testing_support::TempDir resources, data;
    std::filesystem::create_directories(resources.path() / "configuration");
    // The file name is the subject followed by Config.json.
    std::ofstream(resources.path() / "configuration/onesignalConfig.json") << R"({"appId": {"google": "g"}})";
    // Broken on purpose. Nothing is logged for it yet: the check for an empty log below passes,
    // and the error comes when the subject is asked for.
    std::ofstream(resources.path() / "configuration/soundConfig.json") << "{broken";
    engine::Log log;
    engine::Storage storage(engine::StorageDirs::forDataDir(resources.path(), data.path()), log);
    std::vector<std::string> logged;
    Logger logger{[&logged](const std::string& text) { logged.push_back(text); }};
    Configuration config(storage, logger);

    EXPECT_EQ(config.get("onesignal", "appId"), json::parse(R"({"google": "g"})"));
    EXPECT_TRUE(config.get("onesignal", "missing").is_null());
    EXPECT_TRUE(logged.empty()) << "an absent key of a present subject is no error";

    EXPECT_TRUE(config.get("ads", "providers").is_null());
    // One line for the get that asked, although other subjects have no file either.
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("[configuration] File ads.json doesn't exist"), std::string::npos) << logged[0];
    EXPECT_NE(logged[0].find("/ERROR:"), std::string::npos);
    EXPECT_TRUE(config.get("sound", "x").is_null()) << "an undecodable file counts as missing";
    EXPECT_EQ(logged.size(), 2u);

    // A later init reads the files again.
    std::ofstream(resources.path() / "configuration/adsConfig.json") << R"({"providers": ["HOUSE"]})";
    config.init();
    EXPECT_EQ(config.get("ads", "providers"), json::parse(R"(["HOUSE"])"));
    // The list of subjects is fixed in the code and does not depend on the files present. Adding
    // or removing a subject means changing this number.
    EXPECT_EQ(Configuration::subjects().size(), 8u);
}

}  // namespace
}  // namespace foundation
