// The app settings table: a key the game reads of the wrong kind is skipped with one line and
// the value before it stays; everything else is copied in.
#include "foundation/config/app_settings.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace foundation {
namespace {

using nlohmann::json;

TEST(AppSettingsTest, AKeyOfTheWrongKindKeepsTheValueBeforeIt) {
    std::vector<std::string> logged;
    Logger logger([&](const std::string& text) { logged.push_back(text); });
    AppSettings app(logger);
    app.init(json{{"app", {{"kids_game", true}, {"itunes_id", "1"}, {"packageName", "com.example"}}}});
    logged.clear();
    app.init(json{{"kids_game", "yes"},
                  {"itunes_id", 7},
                  {"type", "scratch"},
                  {"packageName", {{"apple", 3}}},
                  {"extra", 1}});
    EXPECT_EQ(app.get("kids_game"), true);
    EXPECT_EQ(app.get("itunes_id"), "1");
    EXPECT_EQ(app.get("packageName"), "com.example");
    EXPECT_EQ(app.get("type"), "scratch");
    EXPECT_EQ(app.get("extra"), 1);
    auto count = [&](const std::string& text) {
        int n = 0;
        for (const auto& l : logged) n += l.find(text) != std::string::npos;
        return n;
    };
    EXPECT_EQ(count("[app] app settings: kids_game is not a flag; using the default"), 1);
    EXPECT_EQ(count("[app] app settings: itunes_id is not a text; using the default"), 1);
    EXPECT_EQ(count("[app] app settings: packageName is not a text or a table of texts; using the default"),
              1);
    EXPECT_EQ(count("WARNING"), 3);

    app.init(json{{"packageName", {{"apple", "a"}, {"google", "g"}}}});
    EXPECT_EQ(app.get("packageName"), (json{{"apple", "a"}, {"google", "g"}}));
}

}  // namespace
}  // namespace foundation
