// Settings: the three states of the table (empty, decoded, absent) and every
// getter with its fall-backs, and the real settings.json of the resource tree.
#include "foundation/config/settings.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/engine_fixture.hpp"

namespace foundation {
namespace {

using nlohmann::json;
using testing_support::TempDir;

// Each make() puts a fresh resource tree and storage in the members and hands back a Settings
// built on them. A second make() in the same test destroys the storage and tree of the first, so a
// test stops using its earlier Settings from there.
class SettingsTest : public ::testing::Test {
  protected:
    // A resource tree with settings.json holding text (none when nullopt).
    Settings make(const std::optional<std::string>& text) {
        resources = std::make_unique<TempDir>();
        // An empty string still creates a file, of zero length, while nullopt creates none. The
        // tests need both, since the first ends in the Absent state and the second in the Empty
        // state.
        if (text) {
            auto dir = resources->path() / "Classes/Config";
            // An ofstream creates no directories, so without this step the write would fail
            // silently and the test would see a missing file.
            std::filesystem::create_directories(dir);
            // The stream is a temporary, closed at the end of this statement, so the whole text is
            // on disk before Settings reads it below.
            std::ofstream(dir / "settings.json") << *text;
        }
        storage = std::make_unique<engine::Storage>(
            engine::StorageDirs::forDataDir(resources->path(), data.path()), log);
        // This callback is a second way out besides the logger. A file that can't be parsed is
        // reported here, a missing file through the logger, and the tests check that the other
        // list stays empty.
        return Settings(*storage, logger, [this](const std::string& line) { printed.push_back(line); });
    }
    // Counts sink calls and not console lines: a framed message repeats its prefix on three lines
    // but arrives as one text, so it counts once.
    int linesWith(const std::string& part) const {
        int n = 0;
        for (const auto& l : logged) n += l.find(part) != std::string::npos;
        return n;
    }

    // Members are destroyed in reverse order, so the storage goes before the log it was given and
    // before the two directories, and the logger goes before the list its sink writes to.
    TempDir data;
    std::unique_ptr<TempDir> resources;
    engine::Log log;
    std::unique_ptr<engine::Storage> storage;
    std::vector<std::string> printed, logged;
    Logger logger{[this](const std::string& text) { logged.push_back(text); }};
};

// Holds packageName twice with different values, inside app and at the top level, so that the
// answer "com.pkg" shows which one getPackageName() reads. The adNetwork table has one country and
// a default, for the lookup that falls back.
const char* const kFull = R"({
  "app": {"packageName": "com.example"}, "fonts": {"en": "Lilita"}, "kids_game": true,
  "sound": {"music": ["a.mp3"]}, "analytics": {"ga_app": {"id": "UA-1"}},
  "adConfiguration": {"caps": 3}, "imageType": "png", "showSplashImage": true,
  "musicArray": ["m1", "m2"], "adNetwork": {"SE": "kidoz", "default": "admob"},
  "buttons": {"size": 40}, "flurryKey": "FK", "packageName": "com.pkg", "objectsDir": "objs",
  "levels": [1, 2], "frontTiles": [3], "appLinkItunes": "https://apps.example/1",
  "googleAnalyticsTest": "UA-T", "googleAnalyticsProduction": "UA-P"
})";

TEST_F(SettingsTest, DecodedTableAnswersEveryGetterWithItsKey) {
    Settings s = make(kFull);
    EXPECT_EQ(s.tableState(), Settings::TableState::Decoded);
    EXPECT_TRUE(printed.empty());
    EXPECT_TRUE(logged.empty());
    EXPECT_EQ(s.state()["kids_game"], true);
    EXPECT_EQ(s.get("app"), json::parse(R"({"packageName": "com.example"})"));
    EXPECT_EQ(s.get("fonts")["en"], "Lilita");
    // The answer is an optional, so the ASSERT has to stop the test before the dereferences that
    // follow.
    auto sound = s.getSoundSettings();
    ASSERT_TRUE(sound);
    EXPECT_EQ(*sound, json::parse(R"({"music": ["a.mp3"]})"));
    EXPECT_EQ(s.soundSection(), *sound);
    EXPECT_EQ(s.getMusicArray(), json::parse(R"(["m1", "m2"])"));
    EXPECT_EQ(s.showSplashImage(), true);
    EXPECT_EQ(s.getAdConfiguration()["caps"], 3);
    EXPECT_EQ(s.getAnalyticsSettings()["ga_app"]["id"], "UA-1");
    EXPECT_EQ(s.getImageType(), "png");
    EXPECT_EQ(s.getButtonSettings()["size"], 40);
    EXPECT_EQ(s.getFlurryKey(), "FK");
    EXPECT_EQ(s.getPackageName(), "com.pkg");
    EXPECT_EQ(s.getObjectsDir(), "objs");
    EXPECT_EQ(s.getLevels(), json::parse("[1, 2]"));
    EXPECT_EQ(s.getFrontTiles(), json::parse("[3]"));
    EXPECT_EQ(s.getItunesAppLink(), "https://apps.example/1");
    // The argument picks one of two keys: "test" reads googleAnalyticsTest and "production" reads
    // googleAnalyticsProduction. Another word has no key and gives null even with a full table.
    EXPECT_EQ(s.getGoogleAnalyticsIdentifier("test"), "UA-T");
    EXPECT_EQ(s.getGoogleAnalyticsIdentifier("production"), "UA-P");
    EXPECT_TRUE(s.getGoogleAnalyticsIdentifier("other").is_null());
}

TEST_F(SettingsTest, ReadableFileWithoutTheKeysGivesNothingButForTheLastTwo) {
    Settings s = make("{}");
    EXPECT_EQ(s.tableState(), Settings::TableState::Decoded);
    EXPECT_EQ(s.state(), json::object());
    EXPECT_FALSE(s.getSoundSettings());
    // Null is the plain answer for a key that a decoded table lacks. Several of these getters give
    // "" or "jpg" instead when the table is absent, so a fall-back applied in the wrong state
    // shows up here.
    for (const json& v :
         {s.getMusicArray(), s.showSplashImage(), s.getAdConfiguration(), s.getAnalyticsSettings(),
          s.getImageType(), s.getButtonSettings(), s.getFlurryKey(), s.getPackageName(), s.getObjectsDir(),
          s.getLevels(), s.getFrontTiles(), s.getAdNetwork("SE", logger)})
        EXPECT_TRUE(v.is_null()) << v;
    // The link and the two known analytics identifiers turn a missing key into an empty text even
    // though the file was read; an unknown identifier name still gives null.
    EXPECT_EQ(s.getItunesAppLink(), "");
    EXPECT_EQ(s.getGoogleAnalyticsIdentifier("test"), "");
    EXPECT_EQ(s.getGoogleAnalyticsIdentifier("production"), "");
    EXPECT_TRUE(s.getGoogleAnalyticsIdentifier("other").is_null());
}

TEST_F(SettingsTest, MissingFileIsTheEmptyTableWithOneErrorLine) {
    Settings s = make(std::nullopt);
    // A missing file counts as a table with no entries: state() is an empty object and not null,
    // and isAbsent() is false. The getters therefore answer as they do for a file holding {}.
    EXPECT_EQ(s.tableState(), Settings::TableState::Empty);
    EXPECT_FALSE(s.isAbsent());
    EXPECT_EQ(s.state(), json::object());
    EXPECT_TRUE(printed.empty());
    // The framed error carries "/ERROR:" three times, but in a single sink call, hence one.
    EXPECT_EQ(linesWith("/ERROR:"), 1);
    EXPECT_EQ(linesWith("Classes/Config/settings.json"), 1);
    EXPECT_FALSE(s.getSoundSettings());
    EXPECT_TRUE(s.getImageType().is_null());  // the floor in JPEG form, but not "jpg"
    EXPECT_TRUE(s.getFlurryKey().is_null());
    EXPECT_EQ(s.getItunesAppLink(), "");
    EXPECT_EQ(s.getGoogleAnalyticsIdentifier("test"), "");
    EXPECT_TRUE(s.get("app").is_null());
}

// The second text holds imageType one level down, inside a list. Keys are looked up at the top
// level alone, so getImageType() still gives null for it.
TEST_F(SettingsTest, DecodedValueThatIsNoObjectIsReadAsATableWithoutTheKeys) {
    // A list decodes: it is the table, not a parse failure, and holds none of the keys.
    for (const char* text : {"[1, 2]", "[{\"imageType\": \"png\"}]", "\"text\"", "7"}) {
        // Both lists belong to the fixture and outlive the round, so they are emptied before
        // make(), which is where Settings reports about the file.
        printed.clear();
        logged.clear();
        Settings s = make(std::string(text));
        EXPECT_EQ(s.tableState(), Settings::TableState::Decoded) << text;
        EXPECT_EQ(s.state(), json::parse(text)) << text;
        EXPECT_TRUE(printed.empty()) << text;
        EXPECT_TRUE(logged.empty()) << text;
        EXPECT_FALSE(s.getSoundSettings()) << text;
        EXPECT_TRUE(s.getImageType().is_null()) << text << ": no fall-back, the file was read";
        EXPECT_TRUE(s.getFlurryKey().is_null()) << text;
        EXPECT_EQ(s.getItunesAppLink(), "") << text;
        EXPECT_TRUE(s.get("app").is_null()) << text;
    }
}

TEST_F(SettingsTest, UndecodableFileIsAbsentAndGettersFallBack) {
    // Each text exists but decodes to nothing.
    for (const char* text : {"{\"imageType\": \"png\"", "", "not json", "null"}) {
        printed.clear();
        logged.clear();
        Settings s = make(std::string(text));
        EXPECT_EQ(s.tableState(), Settings::TableState::Absent) << text;
        EXPECT_TRUE(s.state().is_null()) << text;
        EXPECT_EQ(printed, std::vector<std::string>{"Couldn't parse settings.json"}) << text;
        EXPECT_TRUE(logged.empty()) << text;
        EXPECT_FALSE(s.getSoundSettings());
        // This fall-back belongs to the absent table: with a decoded or empty table, a missing
        // imageType gives null.
        EXPECT_EQ(s.getImageType(), "jpg");
        // Here even the unknown identifier name "other" gives "", where a decoded or empty table
        // would give null for it, so the absent table is checked before the name.
        for (const json& v :
             {s.getFlurryKey(), s.getPackageName(), s.getObjectsDir(), s.getLevels(), s.getFrontTiles(),
              s.getItunesAppLink(), s.getGoogleAnalyticsIdentifier("test"),
              s.getGoogleAnalyticsIdentifier("production"), s.getGoogleAnalyticsIdentifier("other")})
            EXPECT_EQ(v, "") << text;
        for (const json& v : {s.getMusicArray(), s.showSplashImage(), s.getAdConfiguration(),
                              s.getAnalyticsSettings(), s.getButtonSettings(), s.getAdNetwork("SE", logger)})
            EXPECT_TRUE(v.is_null()) << text;
        EXPECT_TRUE(s.get("app").is_null());
        EXPECT_TRUE(logged.empty()) << "getAdNetwork logs nothing without a table";
    }
}

// A section counts when its value is something other than null or false. An empty table is still a
// section, so {"sound": {}} answers with {} and not with nothing.
TEST_F(SettingsTest, SoundSettingsNeedASectionThatHoldsAValue) {
    struct Case {
        const char* text;
        bool answer;
    } cases[] = {
        {R"({"sound": {"voices": ["en"]}})", true},
        {R"({"sound": {}})", true},
        {R"({"sound": false})", false},
        {R"({"sound": null})", false},
        {R"({"music": {}})", false},
    };
    for (const auto& c : cases) {
        Settings s = make(std::string(c.text));
        auto sound = s.getSoundSettings();
        EXPECT_EQ(sound.has_value(), c.answer) << c.text;
        if (sound) {
            EXPECT_EQ(*sound, json::parse(c.text)["sound"]) << c.text;
        }
    }
}

// A key of the wrong kind is as good as missing, with one line; the other keys still count.
TEST_F(SettingsTest, AKeyOfTheWrongKindIsDroppedWithOneLine) {
    // Every row has two keys, one of the wrong kind and one good, so each must give one warning
    // and leave one key.
    struct Row {
        const char* text;
        const char* line;
    } rows[] = {
        {R"({"sound": "loud", "imageType": "png"})",
         "settings.json: sound is not a table; using the default"},
        {R"({"imageType": 7, "kids_game": true})",
         "settings.json: imageType is not a text; using the default"},
        {R"({"kids_game": "yes", "imageType": "png"})",
         "settings.json: kids_game is not a flag; using the default"},
        {R"({"app": [1], "imageType": "png"})", "settings.json: app is not a table; using the default"},
    };
    for (const Row& row : rows) {
        // The lines come from building the Settings, so the list is cleared before make() and not
        // after it.
        logged.clear();
        Settings s = make(std::string(row.text));
        const json file = json::parse(row.text);
        EXPECT_EQ(s.tableState(), Settings::TableState::Decoded) << row.text;
        int warnings = 0;
        for (const auto& l : logged) warnings += l.find("WARNING") != std::string::npos;
        EXPECT_EQ(warnings, 1) << row.text;
        EXPECT_EQ(linesWith(row.line), 1) << row.text;
        // The bad key is taken out of the table itself and not just ignored by its getter: two
        // keys in the file leave one in state().
        EXPECT_EQ(s.state().size(), file.size() - 1) << row.text;
    }
    Settings loud = make(std::string(R"({"sound": "loud", "imageType": 7})"));
    EXPECT_FALSE(loud.getSoundSettings());
    // A dropped imageType gives null and not "jpg", because the file was still decoded.
    EXPECT_TRUE(loud.getImageType().is_null());
}

TEST_F(SettingsTest, AdNetworkPerCountryWithDefaultAndItsLogLines) {
    Settings s = make(kFull);
    EXPECT_EQ(s.getAdNetwork("SE", logger), "kidoz");
    // Stops the test before the indexing below if a line is missing.
    ASSERT_EQ(logged.size(), 2u);
    // One-argument calls: the text prints as the channel.
    EXPECT_NE(logged[0].find("/LOG:   [getAdNetwork for country SE]"), std::string::npos) << logged[0];
    EXPECT_NE(logged[1].find("[Ad network for SE found (kidoz)]"), std::string::npos) << logged[1];
    logged.clear();
    // US has no entry in {"SE": "kidoz", "default": "admob"}, so the default entry answers and the
    // second line names it.
    EXPECT_EQ(s.getAdNetwork("US", logger), "admob");
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_NE(logged[1].find("[Ad network for US NOT found. Defaulting to admob]"), std::string::npos)
        << logged[1];

    Settings none = make(R"({"imageType": "jpg"})");
    // Cleared after make(), so the count below covers just the lookup.
    logged.clear();
    EXPECT_TRUE(none.getAdNetwork("SE", logger).is_null());
    // Without an adNetwork section the lookup logs its opening line and gives up, with no line for
    // found or defaulted.
    EXPECT_EQ(logged.size(), 1u);
}

TEST_F(SettingsTest, TheResourceTreesSettingsDecodeWithTheKeysStartUpReads) {
    // Built by hand because make() would write a settings.json of its own. The data directory
    // stays a temporary one, apart from the resource tree.
    storage = std::make_unique<engine::Storage>(
        engine::StorageDirs::forDataDir(SCRATCH_RESOURCE_DIR, data.path()), log);
    Settings s(*storage, logger, [this](const std::string& line) { printed.push_back(line); });
    EXPECT_EQ(s.tableState(), Settings::TableState::Decoded);
    EXPECT_TRUE(printed.empty());
    // These checks look at the kind of each value and not at its content, so the settings can be
    // edited freely as long as the kinds stay.
    EXPECT_TRUE(s.get("app").is_object());
    EXPECT_TRUE(s.get("kids_game").is_boolean());
    EXPECT_TRUE(s.getImageType().is_string());
    EXPECT_TRUE(s.showSplashImage().is_boolean());
    EXPECT_FALSE(s.state().contains("backgroundSplash")) << "the key is showSplashImage";
}

}  // namespace
}  // namespace foundation
