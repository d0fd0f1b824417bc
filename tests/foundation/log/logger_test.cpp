/*
 * Pins down the exact text the logger prints and the state that decides whether it prints. Most
 * tests share a fixture whose sink keeps each print as one entry; they make a call at a fixed
 * position and compare the whole entry. Levels run from 0 for errors to 4 for dumps, and a call
 * prints when its level is not above that of its channel, or the global level if the channel has
 * none. Bad settings do not throw but come out as errors on the "_INTERNAL" channel. The last
 * parts cover the helpers for positions, function names and table dumps, partly without a logger.
 */
#include "foundation/log/logger.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

namespace foundation {
namespace {

using nlohmann::json;

const std::string kStars(47, '*');
const std::string kDashes(47, '-');
const std::string kErrorFrame = "/ERROR:   " + kStars;
const std::string kWarningFrame = "/WARNING:  " + kDashes;

// A position in a file that is not a root file, so the root stays unset.
const Position kScreen{"src/game/screen.cpp", "void game::Screen::show(int)", 42};
// The text starts with a space of its own. Each value is also followed by a space, so a line with
// values has two spaces before the bracket. The path is in full because no root is set, and the
// function is cut down to its bare name.
const std::string kScreenPos = " (src/game/screen.cpp:show:42)";

// The fixed identity replaces the address in table texts, which would differ from run to run. The
// list of prints stands before the logger because the sink writes into it.
class LoggerTest : public ::testing::Test {
  protected:
    std::vector<std::string> printed;
    Logger logger{[this](const std::string& text) { printed.push_back(text); },
                  LoggerDef{.identity = [](const json&) { return std::string("table: T"); }}};

    std::string only() {
        // Taking the text also empties the list, so each call checks that there was exactly one
        // print since the last look. With no print the check fails and an empty text is returned,
        // as back() on an empty list is undefined.
        EXPECT_EQ(printed.size(), 1u);
        const std::string text = printed.empty() ? "" : printed.back();
        printed.clear();
        return text;
    }
    // The text of one "_INTERNAL" report as a framed error at kScreen.
    static std::string framedReport(const std::string& text) {
        // A report bears the position handed to the faulty call, so this form fits calls that pass
        // kScreen while highlight_errors is on.
        return kErrorFrame + "\n/ERROR:   [_INTERNAL] " + text + " " + kScreenPos + "\n" + kErrorFrame;
    }
};

// --- prefixes, blanks and frames -----------------------------------------------------------------------

struct LineCase {
    const char* name;
    Logger::Level level;
    // Goes into both highlight flags at once, also for the levels that have no frame.
    bool framed;
    std::string expected;
};

TEST_F(LoggerTest, EachLevelHasItsPrefixFrameAndPosition) {
    // Without its frame an error or a warning loses its position too and ends in the space after
    // the last value. The four rows for log, debug and dump show that the flags leave those levels
    // alone: the position stays either way.
    const std::vector<LineCase> cases = {
        {"error framed", Logger::ERROR, true,
         kErrorFrame + "\n/ERROR:   [ch] missing " + kScreenPos + "\n" + kErrorFrame},
        {"error unframed", Logger::ERROR, false, "/ERROR:   [ch] missing "},
        {"warning framed", Logger::WARNING, true,
         kWarningFrame + "\n/WARNING:  [ch] missing " + kScreenPos + "\n" + kWarningFrame},
        {"warning unframed", Logger::WARNING, false, "/WARNING:  [ch] missing "},
        {"log", Logger::LOG, true, "/LOG:   [ch] missing " + kScreenPos},
        {"log unframed", Logger::LOG, false, "/LOG:   [ch] missing " + kScreenPos},
        {"debug", Logger::DEBUG, true, "/DEBUG:   [ch] missing " + kScreenPos},
        {"dump", Logger::DUMP, false, "/DUMP:   [ch] missing " + kScreenPos},
    };
    // The default level LOG would hide the debug and dump rows. The init calls in the loop name
    // just the flags, so this level holds for the whole table.
    logger.setGlobalLogLevel(Logger::DUMP);
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        logger.init({{"highlight_errors", c.framed}, {"highlight_warnings", c.framed}});
        const Channel ch("ch", kScreen);
        switch (c.level) {
            case Logger::ERROR:
                logger.error(ch, "missing");
                break;
            case Logger::WARNING:
                logger.warning(ch, "missing");
                break;
            case Logger::LOG:
                logger.log(ch, "missing");
                break;
            case Logger::DEBUG:
                logger.debug(ch, "missing");
                break;
            case Logger::DUMP:
                logger.dump(ch, "missing");
                break;
        }
        EXPECT_EQ(only(), c.expected);
    }
}

TEST_F(LoggerTest, FramedErrorIsThreeConsoleLinesInOnePrint) {
    logger.error(Channel("sound", kScreen), "missing");
    const std::string text = only();
    std::vector<std::string> lines;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\n', start);
        // At the last line end is npos, and the huge count that gives is cut by substr to what is
        // left of the text.
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "/ERROR:   " + kStars);
    // The prefix is ten characters, "/ERROR:" and three spaces, followed by the 47 stars.
    EXPECT_EQ(lines[0].size(), 10u + 47u);
    EXPECT_EQ(lines[1], "/ERROR:   [sound] missing " + kScreenPos);
    EXPECT_EQ(lines[2], lines[0]);
}

TEST_F(LoggerTest, DocumentedExamples) {
    logger.log(Channel("main", kScreen), "w: 568");
    EXPECT_EQ(only(), "/LOG:   [main] w: 568 " + kScreenPos);
    logger.log(Channel("main", kScreen), "w: ", 568);
    // Two spaces stand before 568: one belongs to the text "w: " and one parts the values.
    EXPECT_EQ(only(), "/LOG:   [main] w:  568 " + kScreenPos);
    logger.log(Channel("Init app", kScreen));
    EXPECT_EQ(only(), "/LOG:   [Init app]  " + kScreenPos);
    logger.log(Channel("app", kScreen), json{{"a", 1}});
    // A table opens with a space of its own and ends in a line break, so the position follows on a
    // new line with its single space.
    EXPECT_EQ(only(), "/LOG:   [app]  table: T {\n    [a] => (number) 1\n}\n" + kScreenPos);
}

// --- level checks --------------------------------------------------------------------------------------

TEST_F(LoggerTest, GlobalWarningHidesLogDebugAndDump) {
    // The global level is now 1, so the calls at 2, 3 and 4 are dropped while the warning at 1 and
    // the error at 0 still print.
    logger.setGlobalLogLevel(Logger::WARNING);
    const Channel ch("main", kScreen);
    logger.log(ch, "x");
    logger.debug(ch, "x");
    logger.dump(ch, "x");
    EXPECT_TRUE(printed.empty());
    logger.warning(ch, "w");
    EXPECT_EQ(only(), kWarningFrame + "\n/WARNING:  [main] w " + kScreenPos + "\n" + kWarningFrame);
    logger.error(ch, "e");
    EXPECT_EQ(only(), kErrorFrame + "\n/ERROR:   [main] e " + kScreenPos + "\n" + kErrorFrame);
}

struct LevelCase {
    const char* channel;
    Logger::Level level;
    bool prints;
};

TEST_F(LoggerTest, GlobalDebugWithOneChannelAtDump) {
    // AdsManager has its own level 4 and prints a dump. "main" and "_GLOBAL" have none and fall
    // back to the global 3, which lets debug (3) through and holds back dump (4).
    logger.init({{"log_levels", {{"global", Logger::DEBUG}, {"AdsManager", Logger::DUMP}}}});
    const std::vector<LevelCase> cases = {
        {"AdsManager", Logger::DUMP, true}, {"AdsManager", Logger::DEBUG, true},
        {"main", Logger::DUMP, false},      {"main", Logger::DEBUG, true},
        {"main", Logger::LOG, true},        {"_GLOBAL", Logger::DUMP, false},
    };
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(std::string(c.channel) + " at " + std::to_string(c.level));
        const Channel ch(c.channel, kScreen);
        if (c.level == Logger::DUMP) logger.dump(ch, "x");
        if (c.level == Logger::DEBUG) logger.debug(ch, "x");
        if (c.level == Logger::LOG) logger.log(ch, "x");
        EXPECT_EQ(printed.size(), c.prints ? 1u : 0u);
        printed.clear();
    }
}

TEST_F(LoggerTest, ErrorsPrintWhateverTheLevels) {
    // Zero is the lowest level that is accepted, and an error is itself at 0, so even the
    // strictest setting for both the global level and the channel lets it print.
    logger.setGlobalLogLevel(Logger::ERROR);
    logger.setLogLevel(Logger::ERROR, "sound", kScreen);
    logger.init({{"highlight_errors", false}});
    logger.error(Channel("sound", kScreen), "boom");
    EXPECT_EQ(only(), "/ERROR:   [sound] boom ");
}

TEST_F(LoggerTest, BeforeInitTheGlobalLevelIsLogAndBothFlagsAreOn) {
    EXPECT_EQ(logger.globalLevel(), Logger::LOG);
    EXPECT_TRUE(logger.highlightErrors());
    EXPECT_TRUE(logger.highlightWarnings());
    // The default level is 2, so a debug call at 3 stays silent and a log call at 2 prints.
    logger.debug(Channel("main", kScreen), "x");
    EXPECT_TRUE(printed.empty());
    logger.log(Channel("main", kScreen), "x");
    EXPECT_EQ(printed.size(), 1u);
}

// --- init ----------------------------------------------------------------------------------------------

TEST_F(LoggerTest, InitReportsEachBadEntryAndAppliesTheOthers) {
    // Good and bad entries are mixed so that a bad one is seen not to stop those after it. A null
    // level counts as no entry at all: "nothing" gets no report.
    logger.init({{"log_levels",
                  {{"AdsManager", 4},
                   {"bad", "x"},
                   {"fraction", 2.5},
                   {"global", 3},
                   {"sound", 0},
                   {"worse", 9},
                   {"nothing", nullptr}}}},
                kScreen);
    // Entries are judged in the table's iteration order (sorted by key here).
    EXPECT_EQ(printed, (std::vector<std::string>{
                           framedReport("Invalid level specified for channel bad"),
                           framedReport("Invalid log level 2.5 specified for channel fraction"),
                           framedReport("Invalid log level 9 specified for channel worse"),
                       }));
    EXPECT_EQ(logger.levelOf("AdsManager"), 4);
    EXPECT_EQ(logger.levelOf("sound"), 0);
    EXPECT_EQ(logger.globalLevel(), 3);
    // A refused entry stores nothing, so the channel follows the global level, here the 3 set by
    // the same table.
    EXPECT_EQ(logger.levelOf("bad"), 3);
    EXPECT_EQ(logger.levelOf("worse"), 3);
    EXPECT_EQ(logger.levelOf("nothing"), 3);
}

TEST_F(LoggerTest, InitKeysThatAreNotTextsAreReported) {
    // An array is a table with the keys 1 and 2. The levels 2 and 4 would be valid, but the keys
    // are no texts, so the reports name the keys and not the values.
    logger.init({{"log_levels", json::array({2, 4})}}, kScreen);
    EXPECT_EQ(printed, (std::vector<std::string>{framedReport("Channel name 1 is not valid"),
                                                 framedReport("Channel name 2 is not valid")}));
    EXPECT_EQ(logger.globalLevel(), Logger::LOG);
}

TEST_F(LoggerTest, GlobalKeySetsTheGlobalLevelNotAChannel) {
    logger.init({{"log_levels", {{"global", Logger::WARNING}}}});
    EXPECT_EQ(logger.globalLevel(), Logger::WARNING);
    logger.printLogLevels();
    // The option is called "global" but the entry is listed as "_GLOBAL". A single entry shows
    // that no channel named "global" was made on the side.
    EXPECT_EQ(printed, (std::vector<std::string>{"Current LOG LEVELS:", "\tChannel: _GLOBAL => warning"}));
}

TEST_F(LoggerTest, InitWithoutATableReportsAndChangesNothing) {
    // Null is among the wrong kinds: init with a missing table is reported, whereas an empty table
    // is accepted silently, as the next test shows.
    for (const json& options : {json(5), json("x"), json(true), json()}) {
        SCOPED_TRACE(options.dump());
        logger.init(options, kScreen);
        EXPECT_EQ(only(), framedReport("Invalid options used in init(). Must be a table"));
        EXPECT_EQ(logger.globalLevel(), Logger::LOG);
        EXPECT_TRUE(logger.highlightErrors());
    }
}

TEST_F(LoggerTest, InitChangesOnlyWhatItsOptionsName) {
    logger.init({{"highlight_errors", false}});
    EXPECT_FALSE(logger.highlightErrors());
    EXPECT_TRUE(logger.highlightWarnings());
    logger.init({{"log_levels", {{"state", 4}}}});
    // Each init lays its options over what is there. The error flag switched off by the first call
    // and the level 4 of "state" must outlast the calls that do not name them.
    logger.init({{"highlight_warnings", false}});
    EXPECT_FALSE(logger.highlightErrors());
    EXPECT_FALSE(logger.highlightWarnings());
    EXPECT_EQ(logger.levelOf("state"), 4);
    logger.init(json::object());
    EXPECT_FALSE(logger.highlightErrors());
    EXPECT_EQ(logger.levelOf("state"), 4);
    logger.init({{"highlight_errors", true}});
    EXPECT_TRUE(logger.highlightErrors());
    EXPECT_TRUE(printed.empty());
}

TEST_F(LoggerTest, ReportsFollowHighlightErrors) {
    // The flag and the bad level come in the same options, and the flag already rules the report:
    // it has no frame and no position.
    logger.init({{"highlight_errors", false}, {"log_levels", {{"ads", "loud"}}}}, kScreen);
    EXPECT_EQ(only(), "/ERROR:   [_INTERNAL] Invalid level specified for channel ads ");
}

TEST_F(LoggerTest, InitReportsALevelListThatIsNotATable) {
    logger.init({{"log_levels", 3}}, kScreen);
    // The options are a valid table here and just the entry inside is wrong, so the report names
    // log_levels instead of the options.
    EXPECT_EQ(only(), framedReport("Invalid log_levels used in init(). Must be a table"));
}

// --- setLogLevel and setGlobalLogLevel -----------------------------------------------------------------

struct BadLevelCase {
    // Held as json so that the rows can also try texts, flags, tables and null where a number
    // belongs.
    json level;
    std::string report;
};

TEST_F(LoggerTest, SetLogLevelRejectsBadLevels) {
    // Numbers outside 0 to 4 and fractions are "not in range"; other kinds are "not a number".
    // Nothing is converted, so the text "2" and the flag true are refused too.
    const std::vector<BadLevelCase> cases = {
        {5, "Invalid log level (not in range)"},
        {-1, "Invalid log level (not in range)"},
        {2.5, "Invalid log level (not in range)"},
        {"2", "Invalid log level (not a number)"},
        {true, "Invalid log level (not a number)"},
        {json(), "Invalid log level (not a number)"},
        {json::object(), "Invalid log level (not a number)"},
    };
    for (const BadLevelCase& c : cases) {
        SCOPED_TRACE(c.level.dump());
        logger.setLogLevel(c.level, "sound", kScreen);
        EXPECT_EQ(only(), framedReport(c.report));
        // The channel still follows the global level after the refusal, so no part of the bad
        // value was kept.
        EXPECT_EQ(logger.levelOf("sound"), Logger::LOG);
    }
}

TEST_F(LoggerTest, SetLogLevelSetsTheChannelAndTakesNonTextChannelsAsText) {
    logger.setLogLevel(Logger::DUMP, "sound");
    // A whole number held as a floating value is accepted as that level, 1.0 as WARNING, unlike
    // 2.5 above. The channel 7 is stored under its text, so levelOf finds it as "7".
    logger.setLogLevel(1.0, 7);
    EXPECT_EQ(logger.levelOf("sound"), Logger::DUMP);
    EXPECT_EQ(logger.levelOf("7"), Logger::WARNING);
    EXPECT_EQ(logger.levelOf("other"), Logger::LOG);
    EXPECT_TRUE(printed.empty());
}

TEST_F(LoggerTest, SetGlobalLogLevelWithResetDropsEveryChannelLevel) {
    for (const char* ad : {"AdsManager", "AdMob", "Chartboost", "HouseAds"})
        logger.setLogLevel(Logger::DUMP, ad);
    // With the reset the four channels lose their level 4 and follow the global 1, which hides the
    // dump below.
    logger.setGlobalLogLevel(Logger::WARNING, true);
    for (const char* ad : {"AdsManager", "AdMob", "Chartboost", "HouseAds"}) EXPECT_EQ(logger.levelOf(ad), 1);
    logger.dump(Channel("AdsManager", kScreen), "x");
    EXPECT_TRUE(printed.empty());
}

TEST_F(LoggerTest, SetGlobalLogLevelWithoutResetKeepsChannelLevels) {
    logger.setLogLevel(Logger::DUMP, "ads");
    logger.setGlobalLogLevel(Logger::ERROR);
    EXPECT_EQ(logger.globalLevel(), Logger::ERROR);
    // Without the reset a channel's own level wins over the global one, even when the global level
    // is stricter.
    EXPECT_EQ(logger.levelOf("ads"), Logger::DUMP);
}

TEST_F(LoggerTest, SetGlobalLogLevelRejectsBadLevelsAndChangesNothing) {
    logger.setLogLevel(Logger::DUMP, "ads");
    // Unlike the reports of setLogLevel, these quote the bad value, and a null is written as nil.
    const std::vector<BadLevelCase> cases = {
        {7, "Invalid log level 7 specified"},
        {"abc", "Invalid log level abc specified"},
        {json(), "Invalid log level nil specified"},
        {0.5, "Invalid log level 0.5 specified"},
    };
    for (const BadLevelCase& c : cases) {
        SCOPED_TRACE(c.level.dump());
        // The reset is asked for on purpose: a refused level must not drop the channel levels
        // either, so "ads" stays at DUMP.
        logger.setGlobalLogLevel(c.level, true, kScreen);
        EXPECT_EQ(only(), framedReport(c.report));
        EXPECT_EQ(logger.globalLevel(), Logger::LOG);
        EXPECT_EQ(logger.levelOf("ads"), Logger::DUMP);
    }
}

TEST_F(LoggerTest, PrintLogLevelsShowsEveryEntry) {
    logger.setGlobalLogLevel(Logger::DEBUG);
    logger.setLogLevel(Logger::DUMP, "AdsManager");
    logger.setLogLevel(Logger::ERROR, "sound");
    logger.printLogLevels();
    // Four prints: the heading, the global level and the two channels, each print on its own.
    ASSERT_EQ(printed.size(), 4u);
    EXPECT_EQ(printed[0], "Current LOG LEVELS:");
    std::vector<std::string> entries(printed.begin() + 1, printed.end());
    std::sort(entries.begin(), entries.end());  // the order is not fixed
    EXPECT_EQ(entries,
              (std::vector<std::string>{"\tChannel: AdsManager => dump", "\tChannel: _GLOBAL => debug",
                                        "\tChannel: sound => error"}));
}

TEST(LoggerLevels, LevelsTableAndBanner) {
    // The numbers matter as much as the names, because settings may give a level as a plain
    // number.
    EXPECT_EQ(Logger::LEVELS(), (json{{"ERROR", 0}, {"WARNING", 1}, {"LOG", 2}, {"DEBUG", 3}, {"DUMP", 4}}));
    std::vector<std::string> printed;
    Logger logger([&](const std::string& text) { printed.push_back(text); });
    logger.printBanner();
    EXPECT_EQ(printed, std::vector<std::string>{"LOGGER version 1.1 (2018-05-23)"});
}

TEST(LoggerStdout, DefaultLoggerPrintsLinesToStdout) {
    // Without a sink the texts go to stdout with a line break added after each. Two banners in a
    // row show the break between them, which the texts handed to a sink do not have.
    Logger logger;
    ::testing::internal::CaptureStdout();
    logger.printBanner();
    logger.printBanner();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "LOGGER version 1.1 (2018-05-23)\nLOGGER version 1.1 (2018-05-23)\n");
}

// --- values and arguments ------------------------------------------------------------------------------

TEST_F(LoggerTest, AMissingValueEndsTheValues) {
    // Null ends the list of values and does not print, so "b" is lost. In the second call nothing
    // is left, and just the space after the channel remains.
    logger.log(Channel("ch", kScreen), "a", nullptr, "b");
    EXPECT_EQ(only(), "/LOG:   [ch] a " + kScreenPos);
    logger.log(Channel("ch", kScreen), json(), "b");
    EXPECT_EQ(only(), "/LOG:   [ch] " + kScreenPos);
}

TEST_F(LoggerTest, OneArgumentCallPrintsItsTextAsTheChannel) {
    logger.log(Channel("Init app", kScreen));
    EXPECT_EQ(only(), "/LOG:   [Init app]  " + kScreenPos);
    // ...and is judged by the level of a channel of that name.
    logger.setLogLevel(Logger::ERROR, "Init app");
    logger.log(Channel("Init app", kScreen));
    EXPECT_TRUE(printed.empty());
    // "12.5" has no level of its own, so the silence set for "Init app" does not touch it.
    logger.log(Channel(json(12.5), kScreen));
    EXPECT_EQ(only(), "/LOG:   [12.5]  " + kScreenPos);
    // As a channel a table is written by its identity alone; its fields are not dumped.
    logger.log(Channel(json{{"a", 1}}, kScreen));
    EXPECT_EQ(only(), "/LOG:   [table: T]  " + kScreenPos);
}

TEST_F(LoggerTest, ZeroArgumentCallPrintsTheGlobalChannel) {
    logger.log(Channel(kScreen));
    EXPECT_EQ(only(), "/LOG:   [_GLOBAL]  " + kScreenPos);
    // A null channel without values is the same as no channel. Once a value follows, as in the
    // next test, it prints as nil instead.
    logger.log(Channel(json(), kScreen));
    EXPECT_EQ(only(), "/LOG:   [_GLOBAL]  " + kScreenPos);
}

TEST_F(LoggerTest, ChannelsThatAreNotTextsPrintAsText) {
    const std::string name = "state";
    logger.log(Channel(name, kScreen), 1);
    EXPECT_EQ(only(), "/LOG:   [state] 1 " + kScreenPos);
    logger.log(Channel(std::string_view("sv"), kScreen), 1);
    EXPECT_EQ(only(), "/LOG:   [sv] 1 " + kScreenPos);
    logger.log(Channel(json(7), kScreen), 1);
    EXPECT_EQ(only(), "/LOG:   [7] 1 " + kScreenPos);
    logger.log(Channel(true, kScreen), 1);
    EXPECT_EQ(only(), "/LOG:   [true] 1 " + kScreenPos);
    logger.log(Channel(json(), kScreen), 1);  // missing, but values follow: tostring(nil)
    EXPECT_EQ(only(), "/LOG:   [nil] 1 " + kScreenPos);
}

TEST_F(LoggerTest, ValuesPrintAsTheirText) {
    // Whole floating values lose their fraction (2.0 prints as 2), and texts inside json print
    // without quotes. The last value is the largest unsigned 64-bit number, whose digits would not
    // survive a trip through a double.
    logger.log(Channel("ch", kScreen), "t", 568, -3, 2.0, 0.1, 1e20, true, false, std::string("s"), json("j"),
               18446744073709551615ull);
    EXPECT_EQ(only(), "/LOG:   [ch] t 568 -3 2 0.1 1e+20 true false s j 18446744073709551615 " + kScreenPos);
}

// --- table dumps ---------------------------------------------------------------------------------------

TEST_F(LoggerTest, DumpsNestedTablesWithEscapedTexts) {
    // Fields inside a nested table are set in by the key's length plus four, the width of "[key]
    // => ": under "list" at 4 they start at 4 + 8 = 12, and under its item 2 at 12 + 5 = 17. The
    // closing brace returns to the column of the key. List items count from 1, and a null field
    // prints as nil, whereas a null argument would end the values.
    const json table = {
        {"name", "a \"b\"\\c\nd"}, {"n", 1},         {"f", 0.5}, {"ok", true}, {"list", {10, {{"x", false}}}},
        {"sub", {{"k", "v"}}},     {"none", nullptr}};
    logger.log(Channel("app", kScreen), table, "after");
    EXPECT_EQ(only(),
              "/LOG:   [app]  table: T {\n"
              "    [f] => (number) 0.5\n"
              "    [list] => table: T {\n"
              "            [1] => (number) 10\n"
              "            [2] => table: T {\n"
              "                 [x] => (boolean) false\n"
              "            }\n"
              "    }\n"
              "    [n] => (number) 1\n"
              "    [name] => (string) \"a \\\"b\\\"\\\\c\\\nd\"\n"
              "    [none] => (nil) nil\n"
              "    [ok] => (boolean) true\n"
              "    [sub] => table: T {\n"
              "           [k] => (string) \"v\"\n"
              "    }\n"
              "}\n"
              "after " +
                  kScreenPos);
}

TEST_F(LoggerTest, DumpsEmptyTablesAndSeveralTables) {
    // The same call is made twice: hidden at the default level, then printed once the global level
    // is DUMP. An empty table still prints its two braces.
    logger.dump(Channel("ch", kScreen), json::object(), json::array({"x"}));
    EXPECT_TRUE(printed.empty());
    logger.setGlobalLogLevel(Logger::DUMP);
    logger.dump(Channel("ch", kScreen), json::object(), json::array({"x"}));
    EXPECT_EQ(only(),
              "/DUMP:   [ch]  table: T {\n}\n table: T {\n    [1] => (string) \"x\"\n}\n" + kScreenPos);
}

TEST(LoggerIdentity, TablesPrintTheirAddressByDefault) {
    std::vector<std::string> printed;
    Logger logger([&](const std::string& text) { printed.push_back(text); });
    const json table = {{"inner", {{"a", 1}}}};
    logger.log(Channel("app", kScreen), table);
    ASSERT_EQ(printed.size(), 1u);
    // The addresses change from run to run, so a pattern is matched. Fields of "inner" stand at 4
    // + 9 = 13 spaces by the same rule as above.
    EXPECT_TRUE(std::regex_match(printed[0], std::regex("/LOG:   \\[app\\]  table: 0x[0-9a-f]+ \\{\n"
                                                        "    \\[inner\\] => table: 0x[0-9a-f]+ \\{\n"
                                                        "             \\[a\\] => \\(number\\) 1\n"
                                                        "    \\}\n\\}\n \\(src/game/screen.cpp:show:42\\)")))
        << printed[0];
    EXPECT_EQ(tableIdentity(table), textOf(table));
    // The nested table is an object of its own and so has its own address.
    EXPECT_NE(tableIdentity(table), tableIdentity(table["inner"]));
}

// --- positions and the project root --------------------------------------------------------------------

TEST_F(LoggerTest, PositionsComeFromTheCaller) {
    logger.log("main", "x");
    // The subtraction holds as long as this stands directly below the logging call; a line put
    // between the two breaks the check. The same goes for the two line numbers further down.
    const int line = __LINE__ - 1;
    const std::string text = only();
    EXPECT_NE(text.find("logger_test.cpp:TestBody:" + std::to_string(line) + ")"), std::string::npos) << text;
    logger.log();
    const int line2 = __LINE__ - 1;
    const std::string text2 = only();
    // Searching from position 0 backwards tests how the text begins. Three spaces follow the
    // channel: two around the empty text and one that belongs to the position.
    EXPECT_EQ(text2.rfind("/LOG:   [_GLOBAL]   (", 0), 0u) << text2;
    EXPECT_NE(text2.find(":TestBody:" + std::to_string(line2) + ")"), std::string::npos) << text2;
    logger.setLogLevel(9, "x");
    const int line3 = __LINE__ - 1;
    EXPECT_NE(only().find(":TestBody:" + std::to_string(line3) + ")"), std::string::npos);
}

TEST_F(LoggerTest, CodeOutsideFunctionsHasNoFunctionName) {
    // An empty function name takes its colon with it, leaving the file and the line number.
    logger.log(Channel("ch", Position("src/game/content.cpp", "", 3)), "x");
    EXPECT_EQ(only(), "/LOG:   [ch] x  (src/game/content.cpp:3)");
}

TEST_F(LoggerTest, RootIsFixedByTheFirstCallFromARootFile) {
    const Position state{"src/foundation/state.cpp", "void foundation::State::load()", 7};
    const Position engine{"src/engine/core/rng.cpp", "double engine::Rng::next()", 9};
    const Position mainPos{"src/foundation/main.cpp", "void foundation::Main::start()", 568};
    logger.log(Channel("state", state), "early");
    EXPECT_EQ(only(), "/LOG:   [state] early  (src/foundation/state.cpp:load:7)");
    // A file whose name merely ends like a root file does not fix the root.
    logger.log(Channel("x", Position("src/foundation/domain.cpp", "f", 1)), "y");
    EXPECT_EQ(only(), "/LOG:   [x] y  (src/foundation/domain.cpp:f:1)");
    EXPECT_FALSE(logger.projectRoot());

    // The root is what stands before the root file's name, here "src/foundation/". It already
    // shortens the line that fixes it: "main.cpp" is printed without its folders.
    logger.log(Channel("main", mainPos), "w: ", 568);
    EXPECT_EQ(only(), "/LOG:   [main] w:  568  (main.cpp:start:568)");
    EXPECT_EQ(logger.projectRoot(), "src/foundation/");
    logger.log(Channel("state", state), "late");
    EXPECT_EQ(only(), "/LOG:   [state] late  (state.cpp:load:7)");
    logger.log(Channel("rng", engine), "n");
    // The engine's file does not lie under the root, so its path stays whole.
    EXPECT_EQ(only(), "/LOG:   [rng] n  (src/engine/core/rng.cpp:next:9)");
    // Fixed once.
    logger.log(Channel("m", Position("other/main.cpp", "g", 2)), "z");
    // This is a main.cpp too, but the root was fixed earlier and does not move to "other/".
    EXPECT_EQ(only(), "/LOG:   [m] z  (other/main.cpp:g:2)");
    EXPECT_EQ(logger.projectRoot(), "src/foundation/");
}

TEST_F(LoggerTest, RootIsFixedByCallsThatDoNotPrintAndBySetLogLevel) {
    logger.setGlobalLogLevel(Logger::ERROR);
    // config.cpp counts as a root file as well. The root is taken even though the level hides the
    // call, so it does not depend on the log settings.
    logger.dump(Channel("config", Position("res/config.cpp", "load", 1)), "hidden");
    EXPECT_TRUE(printed.empty());
    EXPECT_EQ(logger.projectRoot(), "res/");

    // A second logger is needed because the root of the first one is already fixed.
    Logger other([this](const std::string& text) { printed.push_back(text); });
    other.init({{"log_levels", {{"x", 1}}}}, Position("a/main.cpp", "f", 1));
    EXPECT_FALSE(other.projectRoot());  // init does not look
    other.setLogLevel(Logger::LOG, "x", Position("b/main.cpp", "f", 1));
    EXPECT_EQ(other.projectRoot(), "b/");
}

TEST_F(LoggerTest, ReportsUseTheRootButDoNotFixIt) {
    logger.log(Channel("main", Position("src/foundation/main.cpp", "run", 1)), "fix");
    // The call above fixed the root and printed a line of its own, which has to go before only()
    // counts the prints.
    printed.clear();
    logger.setGlobalLogLevel(9, false, Position("src/foundation/startup.cpp", "run", 3));
    EXPECT_EQ(only(), kErrorFrame +
                          "\n/ERROR:   [_INTERNAL] Invalid log level 9 specified  (startup.cpp:run:3)\n" +
                          kErrorFrame);
}

TEST(LoggerRootFiles, RootFilesAreAnOption) {
    std::vector<std::string> printed;
    // The given list takes the place of the default one, so main.cpp no longer fixes a root. An
    // entry may name a folder: the root is what stands before the whole entry, so
    // "src/foundation/boot.cpp" gives "src/" and later paths keep "foundation/".
    Logger logger([&](const std::string& text) { printed.push_back(text); },
                  LoggerDef{.rootFiles = {"foundation/boot.cpp"}});
    logger.log(Channel("a", Position("src/foundation/main.cpp", "f", 1)), "x");
    EXPECT_FALSE(logger.projectRoot());
    logger.log(Channel("a", Position("src/foundation/boot.cpp", "f", 1)), "x");
    EXPECT_EQ(logger.projectRoot(), "src/");
    logger.log(Channel("a", Position("src/foundation/state.cpp", "f", 1)), "x");
    EXPECT_EQ(printed.back(), "/LOG:   [a] x  (foundation/state.cpp:f:1)");
}

// --- function names ------------------------------------------------------------------------------------

TEST(ShortFunctionName, TakesTheUnqualifiedName) {
    // The name cannot be found by looking for the first bracket or the last space: return types
    // and template arguments hold spaces and brackets, operators contain them in their names, and
    // a function that returns a function pointer has its name inside the first pair. A lambda
    // takes the name of the function around it, or "<lambda>" when there is none. A text without
    // brackets comes back as it is.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"void foundation::Startup::run(int)", "run"},
        {"int main()", "main"},
        {"void foundation::State::save() const", "save"},
        {"foundation::Logger::Logger(Sink)", "Logger"},
        {"foundation::Logger::~Logger()", "~Logger"},
        {"std::map<int, T> ns::A::tm(T) [with T = int]", "tm"},
        {"std::vector<std::pair<int, int> > game::Grid::cells(const std::map<int, int>&) const", "cells"},
        {"bool ns::A::operator()(int)", "operator()"},
        {"ns::A::operator bool()", "operator bool"},
        {"std::ostream& ns::operator<<(std::ostream&, const A&)", "operator<<"},
        {"ns::A::run(int) const::<lambda(int)>", "run"},
        {"ns::A::run(int) const::<lambda(auto:11)> [with auto:11 = int]", "run"},
        {"main()::<lambda()>::<lambda()>", "main"},
        {"<lambda()>", "<lambda>"},
        {"virtual void foundation::LoggerTest_X_Test::TestBody()", "TestBody"},
        {"void (* game::handlerFor(int))(int)", "handlerFor"},
        {"run", "run"},
        {"", ""},
    };
    for (const auto& [pretty, expected] : cases) EXPECT_EQ(shortFunctionName(pretty), expected) << pretty;
}

}  // namespace
}  // namespace foundation

namespace foundation {
namespace {

// The logger and the table-to-text helper share this dump; they differ only in how a text is
// quoted, so one table shows both.
TEST(DumpTable, BothQuotingsOnOneTable) {
    const IdentityFn id = [](const json&) { return std::string("table: T"); };
    // The length 11 is given because the text holds a zero character, where a plain literal would
    // end.
    const json table = {{"s", std::string("a\"b\\c\nd\re\0f", 11)}, {"n", 1.5}, {"t", {{"k", true}}}};
    struct Case {
        DumpQuoting quoting;
        std::string text;  // the quoted form of the "s" field
    };
    // Both forms escape the quote and the backslash and put a backslash before the real line
    // break. The logger's form leaves the carriage return and the zero character as they are,
    // hence the explicit length 16; the full form writes them as \r and \0.
    const Case cases[] = {
        {DumpQuoting::Logger, std::string("\"a\\\"b\\\\c\\\nd\re\0f\"", 16)},
        {DumpQuoting::Full, "\"a\\\"b\\\\c\\\nd\\re\\0f\""},
    };
    for (const Case& c : cases) {
        // The text put in beforehand must survive, as the dump is appended to it. The outer table
        // gives just its fields, sorted by key, with no braces or identity line; the nested one
        // has both.
        std::string out = "> ";
        dumpTable(out, table, "  ", id, c.quoting);
        EXPECT_EQ(out,
                  "> "
                  "  [n] => (number) 1.5\n"
                  "  [s] => (string) " +
                      c.text +
                      "\n"
                      "  [t] => table: T {\n"
                      "       [k] => (boolean) true\n"
                      "  }\n")
            << static_cast<int>(c.quoting);
    }
    std::string plain;
    // A value that is no table is written as the indent and its plain text, without quotes, type
    // or line break.
    dumpTable(plain, "text", "  ", id);
    EXPECT_EQ(plain, "  text");
}

}  // namespace
}  // namespace foundation
