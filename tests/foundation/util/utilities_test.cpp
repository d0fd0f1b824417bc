// Colour strings, the standard-library extensions (split, recursive merge, count, JSON files)
// and the two utility modules.
#include "foundation/util/utilities.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/display/display_tree.hpp"
#include "engine/display/rect_object.hpp"
#include "engine/display/text_object.hpp"
#include "engine/platform/headless/recording_native_services.hpp"
#include "foundation/startup/app_context.hpp"
#include "foundation/util/extensions.hpp"
#include "support/engine_fixture.hpp"

namespace foundation {
namespace {

using nlohmann::json;
using Pieces = std::vector<std::string>;

// Fixture that catches output in two separate lists: what goes through the logger lands in logged,
// what goes through ctx.print lands in printed. Tests can therefore tell a warning from a printed
// line. Both lists start empty for each test, because GoogleTest builds a new fixture object per
// test, but within one test they keep growing unless the test clears them.
class UtilitiesTest : public ::testing::Test {
  protected:
    // Counts log entries that contain the text, not occurrences: the comparison adds 0 or 1 per
    // entry, so an entry holding the text twice still counts once.
    int lines(const std::string& text) const {
        int n = 0;
        for (const auto& l : logged) n += l.find(text) != std::string::npos;
        return n;
    }

    // Declaration order matters from here on: native and ctx are built from fx, ctx also takes
    // native and logger, and members are constructed top to bottom and destroyed in reverse.
    testing_support::EngineFixture fx;
    engine::RecordingNativeServices native{fx.engine().completions()};
    std::vector<std::string> logged, printed;
    Logger logger{[this](const std::string& text) { logged.push_back(text); }};
    AppContext ctx{fx.engine(), fx.storage(), native, *engine::DeviceProfile::builtIn("simulator"), logger};
    UtilitiesTest() {
        // Set in the body because the print function is not among the arguments ctx is constructed
        // with. It has to be in place before a test hands ctx.print to Utilities.
        ctx.print = [this](const std::string& line) { printed.push_back(line); };
    }
};

TEST_F(UtilitiesTest, HexcolorReadsPairsAndFillsMissingDigitsWithF) {
    const double F = 1.0;
    struct Case {
        std::optional<std::string> text;
        ColorList expected;
        bool warns;
    } cases[] = {
        {"#FF0000", {1, 0, 0, 1}, false},
        {"#00000080", {0, 0, 0, 128 / 255.0}, false},
        {"# ff ff ff", {1, 1, 1, 1}, false},
        {"#abcdef", {0xAB / 255.0, 0xCD / 255.0, 0xEF / 255.0, F}, false},
        {"", {1, 1, 1, 1}, false},
        {std::nullopt, {1, 1, 1, 1}, false},
        {"#", {1, 1, 1, 1}, false},
        {"    ", {1, 1, 1, 1}, false},
        {"#123", {0x12 / 255.0, 0x3F / 255.0, 1, 1}, false},  // not expanded
        {"1", {0x1F / 255.0, 1, 1, 1}, false},
        {"#1122334455", {0x11 / 255.0, 0x22 / 255.0, 0x33 / 255.0, 0x44 / 255.0}, false},
        {"##12#34#56", {0x12 / 255.0, 0x34 / 255.0, 0x56 / 255.0, 1}, false},
        {"#12345678ABCDEFGHIJ", {0x12 / 255.0, 0x34 / 255.0, 0x56 / 255.0, 0x78 / 255.0}, false},
        {"#GG0000", {1, 0, 0, 1}, true},  // not a digit: read as F
        {"red", {0xFE / 255.0, 0xDF / 255.0, 1, 1}, true},
        {"#00\t000", {0, 0xF0 / 255.0, 0, 1}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.value_or("(missing)"));
        // Cleared per case so that the count below belongs to this text alone.
        logged.clear();
        // The view points into c.text, which outlives the call. A missing text has to be passed on
        // as nullopt, since dereferencing an empty optional is undefined.
        ColorList got = hexcolor(c.text ? std::optional<std::string_view>(*c.text) : std::nullopt, logger);
        for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(got[i], c.expected[i], 1e-12) << i;
        // One line per call, however many characters are bad: "#GG0000" has two and still logs
        // once.
        EXPECT_EQ(lines("not hexadecimal digits"), c.warns ? 1 : 0);
    }
}

TEST_F(UtilitiesTest, RgbToHexWritesEachComponentTimes255InUpperCase) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The product is cut off, not rounded: 0.5 * 255 = 127.5 gives 7F, and 0.999 * 255 = 254.745
    // gives FE. Two digits are a minimum width, so 2 * 255 = 510 comes out as 1FE. Negative values
    // and NaN both give 00.
    struct Case {
        std::vector<double> components;
        std::string expected;
    } cases[] = {
        {{0.5}, "#7F"},         {{0}, "#00"}, {{1, 1, 1}, "#FFFFFF"},     {{1 / 255.0, 0.999}, "#01FE"},
        {{2}, "#1FE"},                                                     // no clamping
        {{-0.5, nan}, "#0000"}, {{}, "#"},    {{inf}, "#20000000000000"},  // capped, not undefined
    };
    for (const auto& c : cases) EXPECT_EQ(rgbToHex(c.components), c.expected);

    // Going through a double and back must return the same byte. Because rgbToHex truncates, a
    // product landing just below a whole number would lose one, for example 7F turning into 7E.
    for (const char* text : {"#12AB0080", "#FFFFFFFF", "#00000000", "#7F7F7F7F"}) {
        ColorList list = hexcolor(text, logger);
        EXPECT_EQ(rgbToHex(list), text);
    }
    // The round trip normalises: lower case comes back as upper case, and the alpha that was left
    // out comes back as an explicit FF.
    EXPECT_EQ(rgbToHex(hexcolor("#12ab00", logger)), "#12AB00FF");
    const engine::Color color = toColor(hexcolor("#FF000080", logger));
    EXPECT_FLOAT_EQ(color.r, 1);
    EXPECT_FLOAT_EQ(color.g, 0);
    EXPECT_FLOAT_EQ(color.a, 128 / 255.0f);
}

// The separators are the inside of a character class in the style of Lua patterns: %s is white
// space, %d a digit, %D anything but a digit, %% a percent sign, a-c a range. A dash at the start
// and a lone % at the end stand for themselves. Only non-empty runs are returned, so ",,," gives
// no pieces, while an empty class separates nothing and returns the text whole. With "a-c", "bad
// cab" keeps just "d ".
TEST(Split, GivesTheRunsOutsideTheSeparatorClass) {
    struct Case {
        std::string text, separators;
        Pieces expected;
    } cases[] = {
        {"a,,b,", ",", {"a", "b"}},
        {"  one two ", "%s", {"one", "two"}},
        {"tab\tand\nnew line", "%s", {"tab", "and", "new", "line"}},
        {"", ",", {}},
        {",,,", ",", {}},
        {"a.b..c", "%.", {"a", "b", "c"}},
        {"a.b", ".", {"a", "b"}},  // inside a class the dot is itself
        {"x1y22z", "%d", {"x", "y", "z"}},
        {"ab12cd", "%D", {"12"}},
        {"x-y_z", "-_", {"x", "y", "z"}},
        {"bad cab",
         "a-c",
         {
             "d ",
         }},
        {"50%off", "%%", {"50", "off"}},
        {"a,b;c d", ",; ", {"a", "b", "c", "d"}},
        {"keep,whole", "", {"keep,whole"}},
        {"trailing%", "%", {"trailing"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " / " + c.separators);
        // The three entry points must agree on each row, so a change to one of them has to hold
        // for the others.
        EXPECT_EQ(extensions::split(c.text, c.separators), c.expected);
        EXPECT_EQ(Util::split(c.text, c.separators), c.expected);
        EXPECT_EQ(Utilities::split(c.text, c.separators), c.expected);
    }
    // Without a second argument the class is white space; leading, trailing and doubled blanks
    // leave no empty pieces.
    EXPECT_EQ(Util::split(" default  white space "), (Pieces{"default", "white", "space"}));
}

TEST(Merge, ObjectsMergeKeyByKeyAndEverythingElseReplaces) {
    json into = {{"keep", 1},
                 {"replace", "old"},
                 {"nested", {{"a", 1}, {"deep", {{"x", 1}, {"y", 2}}}}},
                 {"list", {1, 2, 3}},
                 {"becomesObject", 5}};
    // Covers each way two values can meet. Under nested.deep, y goes from 2 to 20 while x stays,
    // because both sides are objects. The list becomes [9] and not [9, 2, 3], since arrays are
    // replaced whole. A number gives way to an object, and a null under a key is stored as a
    // value.
    extensions::merge(into, {{"replace", "new"},
                             {"nested", {{"b", 2}, {"deep", {{"y", 20}}}}},
                             {"list", {9}},
                             {"becomesObject", {{"z", true}}},
                             {"added", nullptr}});
    EXPECT_EQ(into, (json{{"keep", 1},
                          {"replace", "new"},
                          {"nested", {{"a", 1}, {"b", 2}, {"deep", {{"x", 1}, {"y", 20}}}}},
                          {"list", {9}},
                          {"becomesObject", {{"z", true}}},
                          {"added", nullptr}}));

    json before = into;
    extensions::merge(into, nullptr);  // a missing file changes nothing
    EXPECT_EQ(into, before);
    // At the top level only null is ignored; an array replaces the whole object, just as it would
    // under a key.
    extensions::merge(into, json::array({1}));
    EXPECT_EQ(into, json::array({1}));
}

// The line that says why a table did not read names the module that asked for it, not the
// utility module in between.
TEST_F(UtilitiesTest, AnUnreadableTableIsReportedAtItsCaller) {
    std::vector<std::string> files;
    // Records the source file each log line is attributed to, which is the only part of the line
    // this test looks at.
    fx.log().setHook([&](engine::LogLevel, std::string_view, std::string_view,
                         const std::source_location& where) { files.emplace_back(where.file_name()); });
    const auto docs = engine::BaseDir::Documents;
    // An assertion, because loadTable also returns null for a missing file, and the null check
    // below would then pass without any parsing.
    ASSERT_TRUE(fx.storage().writeFileAtomic(fx.storage().pathFor("broken.json", docs), "{ not json"));
    EXPECT_TRUE(extensions::loadTable(fx.storage(), "broken.json", docs).is_null());
    // Exactly one line per failed read. It must stop the test here, as files[0] does not exist
    // when nothing was logged.
    ASSERT_EQ(files.size(), 1u);
    // Only the end is compared, since the directory part of a source location depends on how the
    // compiler was called.
    EXPECT_TRUE(files[0].ends_with("utilities_test.cpp")) << files[0];
}

TEST_F(UtilitiesTest, TablesAsJsonFilesCountAndExistence) {
    const auto docs = engine::BaseDir::Documents;
    EXPECT_TRUE(extensions::loadTable(fx.storage(), "nothing.json", docs).is_null());
    // Checked before saving, so that the later true can only come from saveTable.
    EXPECT_FALSE(extensions::fileExists(fx.storage(), "t.json", docs));
    json table = {{"a", {1, 2}}, {"b", "x"}};
    EXPECT_TRUE(extensions::saveTable(fx.storage(), table, "t.json", docs));
    EXPECT_TRUE(extensions::fileExists(fx.storage(), "t.json", docs));
    EXPECT_EQ(extensions::loadTable(fx.storage(), "t.json", docs), table);
    // Saving into the resource folder is refused with false, although files there can be found, as
    // the next check shows.
    EXPECT_FALSE(extensions::saveTable(fx.storage(), table, "t.json", engine::BaseDir::Resource));
    EXPECT_TRUE(
        extensions::fileExists(fx.storage(), "Classes/Config/settings.json", engine::BaseDir::Resource));

    // Counts keys for an object and elements for an array; text and null count as 0.
    EXPECT_EQ(extensions::count(table), 2u);
    EXPECT_EQ(extensions::count(table["a"]), 2u);
    EXPECT_EQ(extensions::count("text"), 0u);
    EXPECT_EQ(extensions::count(nullptr), 0u);
}

TEST_F(UtilitiesTest, ConvertRgbAndJsonToString) {
    Util util(ctx.engine.display(), ctx.engine.platform().renderer(), logger);
    auto rgb = util.convertRGB({{"r", 255}, {"g", 0}, {"b", 51}});
    EXPECT_DOUBLE_EQ(rgb[0], 1);
    EXPECT_DOUBLE_EQ(rgb[1], 0);
    EXPECT_DOUBLE_EQ(rgb[2], 0.2);
    EXPECT_EQ(lines("convertRGB"), 0);
    // A component that is not a number and one that is absent both become 0, and the two together
    // give a single log line. The valid g is still converted: 255 / 255 = 1.
    rgb = util.convertRGB({{"r", "high"}, {"g", 255}});
    EXPECT_EQ(rgb, (std::array<double, 3>{0, 1, 0}));
    EXPECT_EQ(lines("convertRGB"), 1);
    util.convertRGB(nullptr);
    // The log is not cleared in between, so 2 means null added one more line.
    EXPECT_EQ(lines("convertRGB"), 2);

    // Pairs appear in key order, because nlohmann::json keeps object keys sorted. Text is written
    // without quotes.
    EXPECT_EQ(Util::jsonToString({{"a", 1}, {"b", "x"}, {"c", true}, {"d", 0.5}}),
              "a = 1, b = x, c = true, d = 0.5");
    // Array elements are numbered from 1. Below, an empty object and a value that is neither
    // object nor array both give an empty string.
    EXPECT_EQ(Util::jsonToString(json::array({"p", 2})), "1 = p, 2 = 2");
    EXPECT_EQ(Util::jsonToString(json::object()), "");
    EXPECT_EQ(Util::jsonToString("text"), "");
}

TEST(GetFileExtension, IsTheLastPieceBetweenDots) {
    // A dot ends a piece, and nothing after the last dot adds no further piece. So "name." has the
    // one piece "name", while "a.." has "a" and an empty one, which is returned. A name without a
    // dot is its own extension, and a slash does not separate.
    std::pair<const char*, const char*> cases[] = {
        {"photo.png", "png"}, {"a.b.c", "c"}, {".png", "png"},
        {"name.", "name"},    {"png", "png"}, {"", ""},
        {"a..", ""},          {".", ""},      {"dir.v2/file.tar.gz", "gz"},
    };
    for (const auto& [name, ext] : cases) EXPECT_EQ(Util::getFileExtension(name), ext) << name;
}

TEST_F(UtilitiesTest, ReportToGoogleOnceRunsItsBodyOncePerName) {
    Util util(ctx.engine.display(), ctx.engine.platform().renderer(), logger);
    EXPECT_EQ(util.reportToGoogleOnce("com.a"), "com.a");
    EXPECT_EQ(util.reportToGoogleOnce("com.a"), "com.a");
    // Util returns the name but prints nothing; the printing is found only in the older Utilities
    // below.
    EXPECT_TRUE(printed.empty());

    Utilities older(ctx.engine.display(), ctx.engine.platform().renderer(), logger, native, ctx.print);
    EXPECT_EQ(older.reportToGoogleOnce("com.a"), "com.a");
    EXPECT_EQ(older.reportToGoogleOnce("com.a"), "com.a");
    EXPECT_EQ(older.reportToGoogleOnce("com.b"), "com.b");
    // Counted per name, so that a single flag shared by all names would fail: com.b must still
    // print after com.a has.
    int a = 0, b = 0;
    for (const auto& l : printed) {
        a += l.find("package name clicked: com.a") != std::string::npos;
        b += l.find("package name clicked: com.b") != std::string::npos;
    }
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
}

TEST_F(UtilitiesTest, CreateButtonBuildsTheShapeOfItsTypeOnly) {
    Util util(ctx.engine.display(), ctx.engine.platform().renderer(), logger);
    auto& tree = fx.engine().display();
    const json red = {{"r", 255}, {"g", 0}, {"b", 0}}, blue = {{"r", 0}, {"g", 0}, {"b", 255}};
    // Compared after the two refused calls, to show that an unknown type leaves no half-built
    // objects in the tree. Type names are case-sensitive, so "Circle" is refused.
    const size_t before = tree.liveCount();
    EXPECT_EQ(util.createButton(red, 0.5, blue, 2, "Circle", {.radius = 10}), nullptr);
    EXPECT_EQ(util.createButton(red, 0.5, blue, 2, "", {}), nullptr);
    EXPECT_EQ(tree.liveCount(), before);

    int taps = 0;
    // The colours come in as 0 to 255 and the 0.5 is the alpha of the fill only; the stroke stays
    // opaque. A radius of 12 gives a rounded rectangle 24 wide with corners of 12, and the image
    // is given the same width.
    engine::Group* circle = util.createButton(red, 0.5, blue, 3, "circle",
                                              {.radius = 12,
                                               .defaultFile = "Resource/Scratch1/menu.png",
                                               .callback = [&taps](const engine::TapEvent&) {
                                                   ++taps;
                                                   return true;
                                               }});
    ASSERT_NE(circle, nullptr);
    ASSERT_EQ(circle->numChildren(), 2u);
    auto* shape = dynamic_cast<engine::RectObject*>(circle->child(0));
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->kindName(), "roundedRect");
    EXPECT_EQ(shape->width, 24);
    EXPECT_EQ(shape->cornerRadius, 12);
    EXPECT_EQ(shape->fill, (engine::Color{1, 0, 0, 0.5}));
    EXPECT_EQ(shape->strokeColor, (engine::Color{0, 0, 1, 1}));
    EXPECT_EQ(shape->strokeWidth, 3);
    EXPECT_EQ(circle->child(1)->kindName(), "image");
    EXPECT_EQ(circle->child(1)->width, 24);
    EXPECT_TRUE(circle->hasTapListeners());
    // Calls the listeners directly with an empty event, without going through touch input. One tap
    // counted means the callback was registered once.
    circle->tapListeners().walk([](engine::TapListener& fn) { return fn(engine::TapEvent{}); });
    EXPECT_EQ(taps, 1);

    Utilities older(ctx.engine.display(), ctx.engine.platform().renderer(), logger, native, ctx.print);
    engine::Group* label = older.createButton(
        red, 1, blue, 1, "rectangleText",
        {.width = 100, .height = 40, .label = "PLAY", .font = "LilitaOne-Regular", .fontSize = 20});
    ASSERT_NE(label, nullptr);
    ASSERT_EQ(label->numChildren(), 2u);
    EXPECT_EQ(dynamic_cast<engine::RectObject*>(label->child(0))->cornerRadius, 4);
    auto* text = dynamic_cast<engine::TextObject*>(label->child(1));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "PLAY");
    EXPECT_EQ(text->style().size, 20);
    // No callback was passed, so no listener may be attached.
    EXPECT_FALSE(label->hasTapListeners());
    EXPECT_FALSE(printed.empty());  // the older copy writes a line while building it

    // The stroke width of 5 is passed on purpose: a plain rectangle does not apply it, unlike the
    // circle above, which took its 3.
    engine::Group* plain = util.createButton(red, 1, blue, 5, "rectangle", {.width = 80, .height = 30});
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(dynamic_cast<engine::RectObject*>(plain->child(0))->strokeWidth, 0);  // the display's default
    EXPECT_EQ(plain->numChildren(), 1u);  // no image named: warned, not built
    // The log spans the whole test, so 1 also shows that the circle, which has an image, and the
    // text button, which needs none, did not warn.
    EXPECT_EQ(lines("no image given"), 1);
}

}  // namespace
}  // namespace foundation
