// Questions about a level configuration: values by key and sub-key, category values, the star
// thresholds of a board and image paths, and what an init without a configuration keeps.
#include "template_levels/categories.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tmpl {
namespace {

using nlohmann::json;

// Built to hold the odd cases too: "cars" is a number where "animals" is an object, "speed" has no
// sub-keys, and two boards have 12 items with different thresholds, which shows which one is
// picked.
const json kConfig = {
    {"categories_base_dir", "images/levels/"},
    {"categories", {{"animals", {{"color", "#ff0000"}, {"count", 12}}}, {"cars", 3}}},
    {"boards",
     {{{"items", 8}, {"3stars", 20}, {"2stars", 40}},
      {{"items", 12}, {"3stars", 30}, {"2stars", 60}},
      {{"items", 12}, {"3stars", 1}, {"2stars", 2}}}},
    {"theme", {{"font", "Lilita"}}},
    {"speed", 2},
};

class CategoriesTest : public ::testing::Test {
  protected:
    // The tests below read the log, so lines at LOG level have to get through.
    CategoriesTest() { logger.setGlobalLogLevel(foundation::Logger::DUMP); }
    int lines(const std::string& text) const {
        int n = 0;
        for (const auto& l : logged) n += l.find(text) != std::string::npos;
        return n;
    }

    // The logger writes into this list and categories uses the logger, so they are declared in
    // that order.
    std::vector<std::string> logged;
    foundation::Logger logger{[this](const std::string& text) { logged.push_back(text); }};
    Categories categories{logger};
};

TEST_F(CategoriesTest, AnswersFromTheConfiguration) {
    categories.init(kConfig);
    EXPECT_EQ(lines("[categories] Categories: Initializing"), 1);

    // Both sides are json, so a missing value can be compared as null next to numbers and texts.
    struct Case {
        json got, want;
    };
    const Case cases[] = {
        {categories.get("speed"), 2},
        {categories.get("theme", "font"), "Lilita"},
        {categories.get("theme", "size"), nullptr},
        {categories.get("speed", "font"), nullptr},  // a sub-key of a value that is no object
        {categories.get("missing"), nullptr},
        {categories.getCategoryValue("animals", "count"), 12},
        {categories.getCategoryValue("animals", "size"), nullptr},
        {categories.getCategoryValue("boats", "count"), nullptr},
        {categories.getCategoryValue("cars", "count"), nullptr},  // a category that is no object
    };
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].got, cases[i].want) << "case " << i;
    // One-argument calls at LOG level: the text is the line's channel.
    EXPECT_EQ(lines("/LOG:   [getCategoryValue: Returning 12]"), 1);
    EXPECT_EQ(lines("/LOG:   [WARNING: Category boats doesn't exist]"), 1);

    EXPECT_EQ(categories.getBoardStarLevels(12), std::make_pair(json(30), json(60)))
        << "the first board of 12";
    EXPECT_EQ(categories.getBoardStarLevels(8), std::make_pair(json(20), json(40)));
    EXPECT_FALSE(categories.getBoardStarLevels(5));
    // One line for each of the three calls above, including the one for 5 that finds no board.
    EXPECT_EQ(lines("/LOG:   [getBoardStarLevels]"), 3);

    // Takes a record with an "image" or the bare file name; a record without that key gives no
    // path.
    EXPECT_EQ(categories.getPath(json{{"image", "lion.png"}}), "images/levels/lion.png");
    EXPECT_EQ(categories.getPath("tiger.png"), "images/levels/tiger.png");
    EXPECT_FALSE(categories.getPath(json{{"thumbnail", "lion.png"}}));
}

TEST_F(CategoriesTest, InitWithoutAConfigurationKeepsThePreviousOne) {
    // Nothing was set before, so there is nothing to keep and the configuration is an empty
    // object, which the lookups below have to cope with.
    categories.init();
    EXPECT_EQ(categories.configuration(), json::object());
    EXPECT_FALSE(categories.getBoardStarLevels(8)) << "no boards";
    EXPECT_EQ(categories.getCategoryValue("animals", "count"), nullptr) << "no categories";
    EXPECT_FALSE(categories.getPath("lion.png")) << "no base folder";
    categories.init(kConfig);
    // A null json counts as no configuration, the same as no argument, so speed is still 2.
    categories.init(json());
    EXPECT_EQ(categories.get("speed"), 2);
    // One warning from init() and one from init(json()); the real configuration adds none.
    EXPECT_EQ(lines("/LOG:   [WARNING. No levels cfg supplied]"), 2);
}

}  // namespace
}  // namespace tmpl
