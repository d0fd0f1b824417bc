// The per-package level lists: what init gives each record by the kind of package, navigation
// with its wrap-around, scores and difficulties (also the puzzle engine's), the saved state
// across a restart (without the in-memory base folder, keeping packages this run did not
// open), saved values of the wrong kind, and packages that were never registered.
#include "template_levels/levels.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "support/engine_fixture.hpp"

namespace tmpl {
namespace {

using nlohmann::json;

// Five levels with pictures a.png ... e.png and three difficulties.
json fiveLevels() {
    // The thumbnail and reward of a level follow from the same letter as its picture, so level 5
    // has e.png, e_t.png and reward-e.
    json levels = json::array();
    for (char c = 'a'; c <= 'e'; ++c)
        levels.push_back({{"image", std::string(1, c) + ".png"},
                          {"thumbnail", std::string(1, c) + "_t.png"},
                          {"reward", std::string("reward-") + c},
                          {"rewardType", "sticker"}});
    // nlohmann::json makes a brace list an object only if each element is a pair that starts with
    // a string. The outer list is such a list; the one under difficulty holds three objects and so
    // becomes an array.
    return {{"levels", levels},
            {"difficulty",
             {{{"name", "easy"}, {"pieces", 16}},
              {{"name", "mid"}, {"pieces", 36}},
              {{"name", "hard"}, {"pieces", 64}}}}};
}

const json kBundled = {{"id", "cars"}, {"bundled", true}};

// Everything a Levels object depends on lives in the fixture and survives restart(), while the
// object itself is replaced. What a test still finds after a restart must therefore have come
// through the state file.
class LevelsTest : public ::testing::Test {
  protected:
    LevelsTest() { logger.setGlobalLogLevel(foundation::Logger::DUMP); }

    // A fresh module, as the next run of the game makes one.
    Levels& restart() {
        // The assignment destroys the previous object, so references from an earlier restart() or
        // withFive() must not be used afterwards. The last argument is called for its value when
        // needed and reads puzzle at that time, so a test sets puzzle before init.
        levels = std::make_unique<Levels>(fx.storage(), logger, appSettings, rng, [this] { return puzzle; });
        return *levels;
    }
    Levels& withFive(const json& package = kBundled) {
        restart().init(fiveLevels(), package);
        return *levels;
    }
    std::filesystem::path stateFile() const {
        return fx.dataDir() / "application-support" / Levels::kStateFile;
    }
    // json::parse throws if the file is missing or is not JSON, which fails the test that asked.
    json saved() const { return json::parse(std::ifstream(stateFile())); }
    void save(const json& state) const { std::ofstream(stateFile()) << state.dump(); }
    int lines(const std::string& text) const {
        int n = 0;
        for (const auto& l : logged) n += l.find(text) != std::string::npos;
        return n;
    }

    testing_support::EngineFixture fx;
    std::vector<std::string> logged;
    foundation::Logger logger{[this](const std::string& text) { logged.push_back(text); }};
    foundation::AppSettings appSettings{logger};
    // A fixed seed makes the random draws the same in each run of the tests.
    engine::Rng rng{7};
    json puzzle;  // what the puzzle engine publishes
    // Declared last and so destroyed first, because the object refers to the storage, logger,
    // settings and generator above.
    std::unique_ptr<Levels> levels;
};

TEST_F(LevelsTest, InitGivesEveryRecordItsIdPathsAndScoresByTheKindOfPackage) {
    struct Case {
        json package;
        std::string imagePath;
        json stringPath;  // null: none
        std::optional<engine::BaseDir> base;
        std::optional<FileLocation> background;
    };
    // A downloaded package has paths relative to the documents folder, without the assets/packages
    // prefix of a bundled one. A package with neither mark gets the bundled form of path but no
    // base folder and no background.
    const Case cases[] = {
        {kBundled, "assets/packages/cars/levels/b.png", "resource", engine::BaseDir::Resource,
         FileLocation{"assets/packages/cars/background.jpg", engine::BaseDir::Resource}},
        {{{"id", "cars"}, {"downloaded", true}},
         "cars/levels/b.png",
         "documents",
         engine::BaseDir::Documents,
         FileLocation{"cars/background.jpg", engine::BaseDir::Documents}},
        {{{"id", "cars"}, {"bundled", false}, {"downloaded", false}},
         "assets/packages/cars/levels/b.png",
         nullptr,
         std::nullopt,
         std::nullopt},
        // The marks read as the package handler reads them: set unless null or false.
        {{{"id", "cars"}, {"bundled", 1}},
         "assets/packages/cars/levels/b.png",
         "resource",
         engine::BaseDir::Resource,
         FileLocation{"assets/packages/cars/background.jpg", engine::BaseDir::Resource}},
        {{{"id", "cars"}, {"bundled", nullptr}, {"downloaded", "yes"}},
         "cars/levels/b.png",
         "documents",
         engine::BaseDir::Documents,
         FileLocation{"cars/background.jpg", engine::BaseDir::Documents}},
    };
    for (const Case& c : cases) {
        // Each case starts a new object, so the same package id can be registered again with other
        // marks.
        auto& l = withFive(c.package);
        const json records = *l.getLevels("cars");
        ASSERT_EQ(records.size(), 5u);
        const json& second = records[1];
        EXPECT_EQ(second["id"], 2);
        EXPECT_EQ(second["imagePath"], c.imagePath) << c.package;
        // The last five characters of the image path are b.png. Cutting them off leaves the
        // folder, to which the thumbnail's name is added.
        EXPECT_EQ(second["thumbnailPath"], c.imagePath.substr(0, c.imagePath.size() - 5) + "b_t.png");
        // A record without the key yields null here, which is what the case for an unmarked
        // package expects.
        EXPECT_EQ(second.value("stringPath", json()), c.stringPath) << c.package;
        EXPECT_EQ(Levels::baseDirOf(second), c.base) << c.package;
        // Scores are kept under the piece count written as text, one entry for each difficulty,
        // starting at 0.
        EXPECT_EQ(second["score"], (json{{"16", 0}, {"36", 0}, {"64", 0}}));
        EXPECT_EQ(l.getBackgroundImageForPackage("cars"), c.background) << c.package;
        // The image can be asked for by level id or by the record itself, with the same answer.
        EXPECT_EQ(l.getLevelImage(2, "cars"), c.imagePath);
        EXPECT_EQ(l.getLevelImage(second, "cars"), c.imagePath);
        // A package nobody played starts at its first level and difficulty, showing only the overlay.
        EXPECT_EQ(l.getSettings("cars"), json("only_overlay"));
        EXPECT_EQ(l.getCurrentLevel("cars"), 1);
        EXPECT_EQ(l.getCurrentDifficultyId("cars"), 1);
    }
    // Five cases with five levels each make 25 lines, as the log is not cleared in between.
    EXPECT_EQ(lines("[levels] SETTING UP LEVEL "), 25);
}

TEST_F(LevelsTest, NavigationWrapsAtBothEndsAndStartsFromTheCurrentLevel) {
    auto& l = withFive();
    struct Case {
        std::optional<int> from;
        int next, previous;
    };
    // An id beyond the list, 9 of 5, goes to 1 forwards and to 5 backwards, not to 8. Without a
    // start the current level counts, here 1, so the answers are 2 and 5.
    const Case cases[] = {{5, 1, 4}, {1, 2, 5}, {3, 4, 2}, {9, 1, 5}, {std::nullopt, 2, 5}};
    for (const Case& c : cases) {
        EXPECT_EQ(l.getNextLevel(c.from, "cars"), c.next) << c.from.value_or(-1);
        EXPECT_EQ(l.getPreviousLevel(c.from, "cars"), c.previous) << c.from.value_or(-1);
    }
    l.setCurrentLevel(4, "cars");
    EXPECT_EQ(l.getNextLevel(std::nullopt, "cars"), 5);
    // The getters above did not move the current level, which is still 4. The first step leads to
    // 5 and the second wraps to 1.
    l.incrementCurrentLevel("cars");
    l.incrementCurrentLevel("cars");
    EXPECT_EQ(l.getCurrentLevel("cars"), 1);
    l.decrementCurrentLevel("cars");
    EXPECT_EQ(l.getCurrentLevel("cars"), 5);
    EXPECT_EQ(l.getRewardForCurrentLevel("cars")->reward, "reward-e");
    EXPECT_EQ(l.getRewardForCurrentLevel("cars")->rewardType, "sticker");
    // The setter takes a number that no level has; the lookup of the record is what then comes
    // back empty.
    l.setCurrentLevel(42, "cars");
    EXPECT_FALSE(l.getRewardForCurrentLevel("cars")) << "no record for the current level";
}

TEST_F(LevelsTest, ScoresByDifficultyAndTheCountOfWonOnes) {
    auto& l = withFive();
    l.setScoreForLevelAndDifficulty(2, 16, 1, "cars");
    l.setScoreForLevelAndDifficulty(2, 36, 0, "cars");
    l.setScoreForLevelAndDifficulty(2, 64, 1, "cars");
    // Without a difficulty the answer is a count of won difficulties, not a sum: the scores 1, 0
    // and 1 give 2.
    EXPECT_EQ(l.getScoreForLevel(2, std::nullopt, "cars"), json(2)) << "two of the scores equal 1";
    l.setScoreForLevelAndDifficulty(3, 16, 3, "cars");
    l.setScoreForLevelAndDifficulty(3, 36, 1, "cars");
    // The scores are 3, 1 and 0. A sum would be 4, and counting what is above 0 would give 2.
    EXPECT_EQ(l.getScoreForLevel(3, std::nullopt, "cars"), json(1)) << "only scores of 1 count";
    EXPECT_EQ(l.getScoreForLevel(2, 64, "cars"), json(1));
    EXPECT_EQ(l.getScoreForLevel(4, 64, "cars"), json(0));
    // The level exists but has no entry under 100, so the answer differs from the 0 of a
    // difficulty not yet won.
    EXPECT_EQ(l.getScoreForLevel(2, 100, "cars"), json()) << "a difficulty without a score gives nothing";
    EXPECT_EQ(l.getScoreForLevel(9, 16, "cars"), json(0)) << "a level past the list";
    // Writing to a level past the list is ignored and must not lengthen the list.
    l.setScoreForLevelAndDifficulty(9, 16, 1, "cars");
    EXPECT_EQ(l.getLevels("cars")->size(), 5u);
    EXPECT_EQ(lines("[levels] difficulty 64"), 2);
}

TEST_F(LevelsTest, CurrentDifficultyByPieceCount) {
    auto& l = withFive();
    // The setter takes a piece count, while the stored id is the position in the list counted from
    // 1: 36 pieces are the second entry.
    l.setCurrentDifficulty(36, "cars");
    EXPECT_EQ(l.getCurrentDifficultyId("cars"), 2);
    // The value is looked up by id, so without ids in the entries there is nothing to find
    // although the current id is 2.
    EXPECT_FALSE(l.getCurrentDifficultyValue("cars")) << "the configured difficulties carry no ids";
    l.setCurrentDifficulty(99, "cars");
    EXPECT_EQ(l.getCurrentDifficultyId("cars"), 2) << "no difficulty with that count changes nothing";
    l.setCurrentDifficultyId(3, "cars");
    EXPECT_EQ(l.getCurrentDifficultyId("cars"), 3);
    EXPECT_EQ(l.getDifficulties("cars"), fiveLevels()["difficulty"]);
}

TEST_F(LevelsTest, JigsawGamesTakeThePuzzleEnginesDifficultiesWithIds) {
    // The app type and the published list must both be in place before init, which chooses the
    // source of the difficulties.
    appSettings.init(json{{"app", {{"type", "jigsaw"}}}});
    puzzle = {{{"name", "small"}, {"pieces", 9}}, {{"name", "big"}, {"pieces", 25}}};
    auto& l = withFive();
    EXPECT_EQ(l.getDifficulties("cars"), (json{{{"name", "small"}, {"pieces", 9}, {"id", 1}},
                                               {{"name", "big"}, {"pieces", 25}, {"id", 2}}}));
    // The score keys follow the engine's list too: 9 and 25 instead of the configured 16, 36 and
    // 64.
    EXPECT_EQ((*l.getLevels("cars"))[0]["score"], (json{{"9", 0}, {"25", 0}}));
    l.setCurrentDifficulty(25, "cars");
    EXPECT_EQ(l.getCurrentDifficultyValue("cars"), json(25));
    EXPECT_EQ(lines("Adding difficulty [2]: big"), 1);

    puzzle = nullptr;  // an engine that publishes nothing leaves the configured list
    // The app type is still jigsaw, so this shows the fallback. l refers to the object replaced
    // here, which is why the next line goes through levels.
    restart().init(fiveLevels(), kBundled);
    EXPECT_EQ(levels->getDifficulties("cars"), fiveLevels()["difficulty"]);
}

TEST_F(LevelsTest, PersistedStateComesBackAtTheNextRunWithoutPaths) {
    auto& l = withFive({{"id", "cars"}, {"downloaded", true}});
    l.setCurrentLevel(3, "cars");
    l.setSettings("with_sound", "cars");
    l.setScoreForLevelAndDifficulty(4, 36, 1, "cars");
    l.setCurrentDifficulty(64, "cars");
    ASSERT_TRUE(l.persist());
    const json file = saved();
    ASSERT_EQ(file["cars"]["levels"].size(), 5u);
    for (const json& record : file["cars"]["levels"]) {
        // The base folder is a value of the running program and is left out of the file.
        // stringPath carries the same information as text, from which the next run restores it.
        EXPECT_FALSE(record.contains("path")) << record;
        EXPECT_EQ(record["stringPath"], "documents");
    }

    // The configuration gains a sixth level, so that a count of 5 after the restart can only come
    // from the saved list.
    json grown = fiveLevels();
    grown["levels"].push_back({{"image", "f.png"}, {"thumbnail", "f_t.png"}});
    auto& again = restart();
    again.init(grown, {{"id", "cars"}, {"downloaded", true}});
    EXPECT_EQ(again.getCurrentLevel("cars"), 3);
    EXPECT_EQ(again.getSettings("cars"), json("with_sound"));
    // The run before chose 64 pieces, the third entry, and it is the id 3 that returns.
    EXPECT_EQ(again.getCurrentDifficultyId("cars"), 3);
    EXPECT_EQ(again.getScoreForLevel(4, 36, "cars"), json(1));
    EXPECT_EQ(again.getLevels("cars")->size(), 5u) << "the saved list replaces the configured one";
    EXPECT_EQ(Levels::baseDirOf((*again.getLevels("cars"))[0]), engine::BaseDir::Documents)
        << "stringPath brings the base folder back";
    // The first init found no state file and wrote no such line; the one after the restart did.
    EXPECT_EQ(lines("[levels] loadedLevelState"), 1);
}

TEST_F(LevelsTest, PersistKeepsPackagesThisRunDidNotOpen) {
    withFive();
    levels->setCurrentLevel(2, "cars");
    levels->init(fiveLevels(), {{"id", "boats"}, {"bundled", true}});
    levels->setCurrentLevel(4, "boats");
    ASSERT_TRUE(levels->persist());

    // This object knows only cars. Saving has to start from what the file already holds and
    // replace the entry of cars, or the progress in boats would be lost.
    restart().init(fiveLevels(), kBundled);  // boats is not opened in this run
    levels->setCurrentLevel(5, "cars");
    ASSERT_TRUE(levels->persist());
    EXPECT_EQ(saved()["cars"]["currentLevel"], 5);
    EXPECT_EQ(saved()["boats"]["currentLevel"], 4);
}

TEST_F(LevelsTest, SecondInitForAPackageKeepsTheFirst) {
    auto& l = withFive();
    json other = fiveLevels();
    // The second configuration has one level where the first has five, so the count shows which
    // one was kept.
    other["levels"] = json::array({{{"image", "z.png"}}});
    l.init(other, kBundled);
    EXPECT_EQ(l.getLevels("cars")->size(), 5u);
    EXPECT_EQ(lines("[levels] LEVEL ALREADY INITIALIZED"), 1);
}

TEST_F(LevelsTest, SavedValuesOfTheWrongKindLeaveTheStartValues) {
    struct Case {
        const char* what;
        std::string file;
        int currentLevel;
        size_t levelCount;
        const char* line;  // "" for none of ours (the storage says why)
    };
    // Saved values are judged one by one: with levels of the wrong kind, currentLevel 2 is still
    // taken. A list of levels is taken whole or not at all, so a single number in it brings back
    // the five configured ones.
    const Case cases[] = {
        {"not JSON", "{\"cars\": ", 1, 5, ""},
        {"entry no object", R"({"cars": 3})", 1, 5, "is no object"},
        {"level id a text", R"({"cars": {"currentLevel": "3"}})", 1, 5,
         "currentLevel of cars is no whole number"},
        {"levels no list", R"({"cars": {"currentLevel": 2, "levels": {"a": 1}}})", 2, 5,
         "no list of records"},
        {"levels with a number", R"({"cars": {"levels": [{"image": "x.png"}, 4]}})", 1, 5,
         "no list of records"},
        {"records without ids", R"({"cars": {"levels": [{"image": "x.png"}, {"id": "z"}]}})", 1, 2, ""},
    };
    for (const Case& c : cases) {
        logged.clear();
        // The file must be written before withFive(), because init is what reads it. The stream
        // replaces the contents from the case before and closes at the end of the statement.
        std::ofstream(stateFile()) << c.file;
        auto& l = withFive();
        EXPECT_EQ(l.getCurrentLevel("cars"), c.currentLevel) << c.what;
        EXPECT_EQ(l.getLevels("cars")->size(), c.levelCount) << c.what;
        if (*c.line) {
            EXPECT_EQ(lines(c.line), 1) << c.what;
        }
        // In the last case the saved records have no id and a text as id. Stepping from 1 to 2
        // works because they were numbered again.
        EXPECT_EQ(l.getNextLevel(1, "cars"), c.levelCount > 1 ? 2 : 1) << c.what << ": ids are usable";
    }
}

TEST_F(LevelsTest, BadConfigurationsAreSaidOnce) {
    json config = fiveLevels();
    config["levels"][1] = "not a record";
    auto& l = restart();
    l.init(config, kBundled);
    EXPECT_EQ(l.getLevels("cars")->size(), 4u);
    // With the second record left out, c.png moves from third to second place and takes the id 2,
    // so ids stay without gaps.
    EXPECT_EQ((*l.getLevels("cars"))[1]["imagePath"], "assets/packages/cars/levels/c.png");
    EXPECT_EQ((*l.getLevels("cars"))[1]["id"], 2) << "ids count the records kept";
    EXPECT_EQ(lines("is no record and is left out"), 1);

    // Both calls go to the object that already holds cars. Neither registers a package, and each
    // is reported with a line of its own.
    l.init(fiveLevels(), {{"bundled", true}});
    l.init(json::array(), {{"id", "boats"}});
    EXPECT_EQ(lines("without an id"), 1);
    EXPECT_EQ(lines("configuration of boats is no object"), 1);
    EXPECT_FALSE(l.getLevels("boats"));
}

TEST_F(LevelsTest, PackagesNotRegisteredGiveNothingAndChangeNothing) {
    auto& l = withFive();
    // The log is emptied so that the count below covers nothing but the calls for boats.
    logged.clear();
    l.setCurrentLevel(3, "boats");
    l.setScoreForLevelAndDifficulty(1, 16, 1, "boats");
    l.incrementCurrentLevel("boats");
    EXPECT_FALSE(l.getLevels("boats"));
    EXPECT_FALSE(l.getLevel(1, "boats"));
    EXPECT_FALSE(l.getCurrentLevel("boats"));
    EXPECT_FALSE(l.getNextLevel(1, "boats"));
    EXPECT_FALSE(l.getScoreForLevel(1, 16, "boats"));
    EXPECT_FALSE(l.getBackgroundImageForPackage("boats"));
    EXPECT_FALSE(l.getRandomLevelImage("boats"));
    EXPECT_FALSE(l.getSettings("boats"));
    EXPECT_FALSE(l.getRewardForCurrentLevel("boats"));
    // Three calls that would change something and nine that ask make twelve. A method that works
    // through another one must not report the same call twice.
    EXPECT_EQ(lines("not initialized: boats"), 12);
    ASSERT_TRUE(l.persist());
    EXPECT_FALSE(saved().contains("boats"));
}

TEST_F(LevelsTest, RandomLevelImageDrawsFromTheWholeList) {
    auto& l = withFive();
    std::set<std::string> seen;
    // If all five pictures are equally likely, the chance that 200 draws miss one of them is about
    // 2 in 10 to the power of 19.
    for (int i = 0; i < 200; ++i) seen.insert(*l.getRandomLevelImage("cars"));
    EXPECT_EQ(seen.size(), 5u);
    // With an empty list there is no index to draw, so the method has to answer before it asks the
    // generator for one.
    restart().init({{"levels", json::array()}}, kBundled);
    EXPECT_FALSE(levels->getRandomLevelImage("cars"));
}

}  // namespace
}  // namespace tmpl
