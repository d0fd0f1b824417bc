// UserData: data.json with exactly its four keys, the defaults, type checks, a
// corrupt file kept as data.json.bad, write failures, and the installation UUID.
#include "foundation/persistence/user_data.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "engine/platform/headless/recording_native_services.hpp"
#include "foundation/startup/app_context.hpp"
#include "support/engine_fixture.hpp"

namespace foundation {
namespace {

using nlohmann::json;

// userData is built but not initialised, so a test can first write data.json or preset fields and
// then call init(). It is the last member and goes first, before the storage, the logger and the
// lists its callbacks write to.
class UserDataTest : public ::testing::Test {
  protected:
    UserDataTest() {
        // Printed lines from the context and from userData end up in the same list.
        ctx.print = [this](const std::string& line) { printed.push_back(line); };
        ctx.rng.seed(42);
    }
    std::filesystem::path docs() const { return fx.dataDir() / "documents"; }
    std::filesystem::path file() const { return docs() / "data.json"; }
    // Replaces data.json as a whole. The documents folder must exist, as a stream does not create
    // it.
    void put(const std::string& text) { std::ofstream(file()) << text; }
    static std::string read(const std::filesystem::path& p) {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    json stored() const { return json::parse(read(file())); }
    // Both the level and the channel must match, so a warning from another part that shares this
    // logger is not counted.
    int warnings() const {
        int n = 0;
        for (const auto& l : logged)
            n += l.find("/WARNING:") != std::string::npos && l.find("[UserData]") != std::string::npos;
        return n;
    }
    int lines(const std::string& text) const {
        int n = 0;
        for (const auto& l : logged) n += l.find(text) != std::string::npos;
        return n;
    }

    testing_support::EngineFixture fx;
    engine::RecordingNativeServices native{fx.engine().completions()};
    // Above logger and userData, whose callbacks append to these lists.
    std::vector<std::string> logged, printed;
    Logger logger{[this](const std::string& text) { logged.push_back(text); }};
    AppContext ctx{fx.engine(), fx.storage(), native, *engine::DeviceProfile::builtIn("simulator"), logger};
    UserData userData{fx.storage(), logger, ctx.rng,
                      [this](const std::string& line) { printed.push_back(line); }};
};

const std::regex kUuidV4("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");

TEST_F(UserDataTest, FirstLaunchWritesTheFourDefaultsAtOnce) {
    // Values that differ from the defaults, so the checks below prove that init() sets the fields
    // and does not just leave them as they were built.
    userData.scratchMode = 4;
    userData.numLaunch = 9;
    userData.scrollPositionX = 100;
    userData.scrollPositionY = 5;
    userData.init();
    EXPECT_EQ(userData.scratchMode, 1);
    EXPECT_EQ(userData.numLaunch, 1);
    EXPECT_EQ(userData.scrollPositionX, 0);
    EXPECT_EQ(userData.scrollPositionY, 0);
    EXPECT_FALSE(userData.rateApp);
    EXPECT_TRUE(std::regex_match(userData.uuid, kUuidV4)) << userData.uuid;
    ASSERT_TRUE(std::filesystem::exists(file()));
    json d = stored();
    // Compared as a whole object, so an extra key would fail too: the scroll position is reset but
    // not stored.
    EXPECT_EQ(d, (json{{"rateApp", false}, {"scratchMode", 1}, {"numLaunch", 1}, {"uuid", userData.uuid}}));
    EXPECT_EQ(d.size(), 4u);
    EXPECT_EQ(warnings(), 0);
}

TEST_F(UserDataTest, InitRunsTheContentTablesHookBeforeLoading) {
    int calls = 0;
    // Starts as true, so that a hook that never ran would fail the check as well.
    bool fileBefore = true;
    userData.init([&] {
        ++calls;
        fileBefore = std::filesystem::exists(file());
    });
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(fileBefore) << "the hook runs before the first launch writes data.json";
    EXPECT_EQ(stored().size(), 4u) << "the content tables are published, never stored";
}

TEST_F(UserDataTest, StoredValuesAreReadBackAndAStoredFalseStaysFalse) {
    put(R"({"rateApp": true, "scratchMode": 3, "numLaunch": 7, "uuid": "abc"})");
    userData.init();
    EXPECT_TRUE(userData.rateApp);
    EXPECT_EQ(userData.scratchMode, 3);
    // The count is read back as it stands: unlike the state store's load, init() does not add the
    // launch.
    EXPECT_EQ(userData.numLaunch, 7);
    EXPECT_EQ(userData.uuid, "abc");
    put(R"({"rateApp": false, "scratchMode": 2, "numLaunch": 2, "uuid": "abc"})");
    // Set to true in memory first, so the false can only come from the file. A load that took over
    // nothing but true values would leave it.
    userData.rateApp = true;
    userData.load();
    EXPECT_FALSE(userData.rateApp);
    EXPECT_EQ(warnings(), 0);
}

TEST_F(UserDataTest, MissingKeysTakeTheirDefaultsAndTheNewUuidIsStoredAtTheNextSave) {
    put(R"({"scratchMode": 2})");
    userData.init();
    // The id is drawn at load but not yet on disk. The save must write this same id and not draw
    // another.
    std::string drawn = userData.uuid;
    EXPECT_TRUE(std::regex_match(drawn, kUuidV4));
    EXPECT_FALSE(userData.rateApp);
    EXPECT_EQ(userData.scratchMode, 2);
    EXPECT_EQ(userData.numLaunch, 1);
    EXPECT_EQ(stored(), json::parse(R"({"scratchMode": 2})")) << "an existing file is not rewritten by load";
    EXPECT_TRUE(userData.save());
    EXPECT_EQ(stored()["uuid"], drawn);
    EXPECT_EQ(warnings(), 0);
}

// Each key is judged alone, and a valid neighbour keeps its value. Zero is too small for
// scratchMode, and -3 for numLaunch. A null takes the default without a warning, so the fifth row
// warns twice, for scratchMode and uuid, and its 3.0 counts as 3. A numLaunch of 2147483647 is
// lowered to 2147483646, which leaves room to add one launch in an int; that warns but keeps no
// copy.
TEST_F(UserDataTest, WrongTypesTakeTheDefaultForThoseKeysOnly) {
    struct Case {
        const char* text;
        bool rateApp;
        int scratchMode, numLaunch;
        const char* uuid;  // null: the drawn one
        int warnings;
        bool keptAsBad = true;  // a key of the wrong type: the file is copied before it is saved over
    } cases[] = {
        {R"({"rateApp": "yes", "scratchMode": 3, "numLaunch": 4, "uuid": "u"})", false, 3, 4, "u", 1},
        {R"({"rateApp": 1, "scratchMode": 0, "numLaunch": 4, "uuid": "u"})", false, 1, 4, "u", 2},
        {R"({"rateApp": true, "scratchMode": 2.5, "numLaunch": -3, "uuid": "u"})", true, 1, 1, "u", 2},
        {R"({"rateApp": true, "scratchMode": "2", "numLaunch": true, "uuid": ""})", true, 1, 1, nullptr, 3},
        {R"({"rateApp": null, "scratchMode": [2], "numLaunch": 3.0, "uuid": 12})", false, 1, 3, nullptr, 2},
        {R"({"rateApp": false, "scratchMode": 2, "numLaunch": 1e30, "uuid": {"a": 1}})", false, 2, 1, nullptr,
         2},
        {R"({"rateApp": false, "scratchMode": 18446744073709551615, "numLaunch": 5, "uuid": "u"})", false, 1,
         5, "u", 1},
        // A count at the largest stays there once start-up has added its launch.
        {R"({"numLaunch": 2147483646, "uuid": "u"})", false, 1, 2147483646, "u", 0, false},
        {R"({"numLaunch": 2147483647, "uuid": "u"})", false, 1, 2147483646, "u", 1, false},
        {R"({"numLaunch": 18446744073709551615, "uuid": "u"})", false, 1, 2147483646, "u", 1, false},
    };
    for (const auto& c : cases) {
        logged.clear();
        // An id already set survives init(), so without this the rows that expect a drawn uuid
        // would see the one from the row before.
        userData.uuid.clear();
        // Removed so that a copy from the previous row cannot pass for one made by this row.
        std::filesystem::remove(docs() / "data.json.bad");
        put(c.text);
        userData.init();
        EXPECT_EQ(userData.rateApp, c.rateApp) << c.text;
        EXPECT_EQ(userData.scratchMode, c.scratchMode) << c.text;
        EXPECT_EQ(userData.numLaunch, c.numLaunch) << c.text;
        if (c.uuid)
            EXPECT_EQ(userData.uuid, c.uuid) << c.text;
        else
            EXPECT_TRUE(std::regex_match(userData.uuid, kUuidV4)) << c.text << " " << userData.uuid;
        EXPECT_EQ(warnings(), c.warnings) << c.text;
        if (c.keptAsBad)
            EXPECT_EQ(read(docs() / "data.json.bad"), c.text);
        else
            EXPECT_FALSE(std::filesystem::exists(docs() / "data.json.bad")) << c.text;
    }
}

TEST_F(UserDataTest, CorruptFileIsKeptAsBadAndTheRunGoesOnWithTheDefaults) {
    // Two kinds of fault are told apart: text that is not JSON, and JSON whose top level is not an
    // object.
    struct Case {
        const char* text;
        const char* warning;  // the file's fault as the warning names it
    } cases[] = {
        {"{\"numLaunch\": 5", "data.json does not decode; kept as data.json.bad"},
        {"", "data.json does not decode; kept as data.json.bad"},
        {"[1, 2]", "data.json is not an object; kept as data.json.bad"},
        {"\"text\"", "data.json is not an object; kept as data.json.bad"},
    };
    for (const auto& [text, warning] : cases) {
        logged.clear();
        // The fields live on from round to round. The id has to be emptied to get a new one drawn.
        userData.uuid.clear();
        userData.rateApp = false;
        std::filesystem::remove(docs() / "data.json.bad");
        put(text);
        userData.init();
        EXPECT_EQ(userData.numLaunch, 1) << text;
        EXPECT_EQ(userData.scratchMode, 1) << text;
        EXPECT_FALSE(userData.rateApp) << text;
        EXPECT_TRUE(std::regex_match(userData.uuid, kUuidV4)) << text;
        ASSERT_TRUE(std::filesystem::exists(docs() / "data.json.bad")) << text;
        EXPECT_EQ(read(docs() / "data.json.bad"), text);
        // The load copies the broken file and leaves the original in place, so for a while both
        // hold the same text.
        EXPECT_EQ(read(file()), text) << "the next save replaces it, not the load";
        EXPECT_EQ(warnings(), 1) << text;
        EXPECT_EQ(lines(warning), 1) << text;
        ASSERT_TRUE(userData.save());
        EXPECT_EQ(stored()["uuid"], userData.uuid);
        // The save has replaced data.json by now, and the kept copy must still be the broken text.
        EXPECT_EQ(read(docs() / "data.json.bad"), text);
    }
}

TEST_F(UserDataTest, FailedWriteWarnsAndKeepsTheValues) {
    userData.init();
    // Any value but the default will do: it shows that a failed save does not reset the fields.
    userData.numLaunch = 5;
    // The documents folder turns into a file: nothing can be written below it.
    std::filesystem::remove_all(docs());
    // With a file where the folder was, the write fails whatever rights the test runs with.
    std::ofstream(docs()) << "x";
    logged.clear();
    EXPECT_FALSE(userData.save());
    EXPECT_EQ(warnings(), 1);
    EXPECT_EQ(userData.numLaunch, 5);
}

TEST_F(UserDataTest, AnInstallationIdAlreadySetIsKept) {
    // There is no data.json yet, so init() writes the first one. It takes over the id set here
    // instead of drawing its own.
    userData.uuid = "set-before";
    userData.init();
    EXPECT_EQ(userData.uuid, "set-before");
    EXPECT_EQ(stored()["uuid"], "set-before");
}

TEST_F(UserDataTest, ResetRemovesTheFileAndSaysSo) {
    userData.init();
    userData.reset();
    EXPECT_FALSE(std::filesystem::exists(file()));
    // The whole list is compared, so nothing else may have been printed, during init() either.
    EXPECT_EQ(printed, std::vector<std::string>{"file remove"});
    // The second call finds no file. It must neither fail nor print again.
    userData.reset();
    EXPECT_EQ(printed.size(), 1u) << "nothing removed, nothing printed";
}

TEST(Uuid, VersionFourFromTheSeededRandomSource) {
    // Two sources with the same seed, each drawn from once per round. They stay in step only if
    // newUuid() takes the same number of draws from both.
    engine::Rng a(7), b(7);
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        std::string u = UserData::newUuid(a);
        EXPECT_TRUE(std::regex_match(u, kUuidV4)) << u;
        EXPECT_EQ(u, UserData::newUuid(b)) << "same seed, same ids";
        // The set drops duplicates, so a size of 200 after the loop means that no id came twice.
        // With a fixed seed this gives the same result on each run and is not left to chance.
        seen.insert(u);
    }
    EXPECT_EQ(seen.size(), 200u);
}

}  // namespace
}  // namespace foundation
