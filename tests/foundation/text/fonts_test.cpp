// The font choice (the settings map, setLanguage, defaultFont) and the text-fitting searches
// measured with the real fonts of resources/fonts through the headless SDL_ttf renderer.
#include "foundation/text/fonts.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

#include "engine/platform/headless/headless_platform.hpp"
#include "engine/platform/headless/recording_native_services.hpp"
#include "foundation/startup/app_context.hpp"
#include "foundation/util/utilities.hpp"
#include "support/engine_fixture.hpp"

namespace foundation {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kFonts = fs::path(SCRATCH_RESOURCE_DIR) / "fonts";

class FontsTest : public ::testing::Test {
  protected:
    FontsTest() {
        // The game's resolver looks in resources/fonts; without one every name would measure in the
        // renderer's fallback font and the tests would prove nothing about the shipped ones.
        auto& platform = dynamic_cast<engine::HeadlessPlatform&>(fx.engine().platform());
        platform.sdlRenderer().setFontResolver([](const std::string& name) {
            fs::path p = kFonts / (name + ".ttf");
            return fs::is_regular_file(p) ? p : fs::path();
        });
        logger.init({{"log_levels", {{"global", Logger::DEBUG}}}});
        ctx.screen.setSize(480, 320);
    }
    engine::RenderBackend& renderer() { return fx.engine().platform().renderer(); }
    engine::Size measure(const std::string& text, const std::string& font, int size) {
        return renderer().measureText(text, {.font = font, .size = static_cast<double>(size)});
    }
    int lines(const std::string& text) const {
        int n = 0;
        for (const auto& l : logged) n += l.find(text) != std::string::npos;
        return n;
    }

    testing_support::EngineFixture fx;
    engine::RecordingNativeServices native{fx.engine().completions()};
    std::vector<std::string> logged;
    Logger logger{[this](const std::string& text) { logged.push_back(text); }};
    AppContext ctx{fx.engine(), fx.storage(), native, *engine::DeviceProfile::builtIn("simulator"), logger};
    Fonts fonts{ctx.engine.platform().renderer(), ctx.screen, logger};
};

TEST_F(FontsTest, SetLanguageTakesTheMappedFontAndKeepsItForLanguagesWithoutOne) {
    fonts.init({{"en", "LilitaOne-Regular"}, {"ru", "DejaVuSans-Bold"}, {"xx", ""}});
    EXPECT_EQ(lines("Mapping fonts"), 1);
    EXPECT_EQ(lines("[fonts] en LilitaOne-Regular"), 1);
    EXPECT_EQ(lines("[fonts] ru DejaVuSans-Bold"), 1);
    EXPECT_EQ(fonts.defaultFont(), Fonts::kSystemFont);

    fonts.setLanguage("en");
    EXPECT_EQ(fonts.defaultFont(), "LilitaOne-Regular");
    EXPECT_EQ(getFont(ctx.fonts.get()), Fonts::kSystemFont);  // the context's own are not made yet
    fonts.setLanguage("sv");                                  // no entry
    fonts.setLanguage("xx");                                  // an empty entry counts as none
    EXPECT_EQ(fonts.defaultFont(), "LilitaOne-Regular");
    EXPECT_EQ(lines("setting language to sv"), 1);
    fonts.setLanguage("ru");
    EXPECT_EQ(fonts.defaultFont(), "DejaVuSans-Bold");
}

TEST_F(FontsTest, MissingOrMalformedSectionsMapNothing) {
    fonts.init(nullptr);
    fonts.init(json::array({"en", "x"}));
    EXPECT_EQ(lines("not an object"), 1);
    fonts.init({{"en", 5}, {"de", "DejaVuSans"}});
    EXPECT_EQ(lines("font for en is not a text"), 1);
    EXPECT_EQ(fonts.map(), (json{{"de", "DejaVuSans"}}));
    fonts.setLanguage("en");
    EXPECT_EQ(fonts.defaultFont(), Fonts::kSystemFont);
}

// Every font the shipped settings name, and the system font, must be in resources/fonts, or
// the renderer silently draws in whatever fallback the machine has.
TEST_F(FontsTest, EveryFontTheSettingsNameIsShippedWithItsLicence) {
    std::ifstream in(fs::path(SCRATCH_RESOURCE_DIR) / "Classes/Config/settings.json");
    json settings = json::parse(in);
    ASSERT_TRUE(settings["fonts"].is_object());
    EXPECT_TRUE(settings["fonts"].contains("en"));
    std::vector<std::string> names{Fonts::kSystemFont, "LilitaOne-Regular"};
    for (const auto& [language, font] : settings["fonts"].items()) names.push_back(font.get<std::string>());
    for (const auto& name : names) EXPECT_TRUE(fs::is_regular_file(kFonts / (name + ".ttf"))) << name;
    EXPECT_TRUE(fs::is_regular_file(kFonts / "OFL-LilitaOne.txt"));
    EXPECT_TRUE(fs::is_regular_file(kFonts / "LICENSE-DejaVu.txt"));
}

TEST_F(FontsTest, TheShippedFontsAreTheOnesMeasured) {
    // Different designs give different advances; equal sizes would mean both fell back to one font.
    const std::string text = "Long object Name";
    EXPECT_NE(measure(text, "LilitaOne-Regular", 40).width, measure(text, "DejaVuSans", 40).width);
    EXPECT_NE(measure(text, "DejaVuSans-Bold", 40).width, measure(text, "DejaVuSans", 40).width);
    EXPECT_GT(measure(text, "LilitaOne-Regular", 40).width, measure(text, "LilitaOne-Regular", 20).width);
}

TEST_F(FontsTest, OptimalSizeIsTheLargestSizeStrictlyInsideTheBox) {
    const std::string font = "LilitaOne-Regular";
    // A box exactly as wide as the text at 10: equal width does not fit, so 9.
    const engine::Size at10 = measure("School bus", font, 10);
    EXPECT_EQ(fonts.getOptimalSize(font, "School bus", at10.width, 1e6), 9);
    EXPECT_EQ(fonts.getOptimalSize(font, "School bus", 1e6, at10.height), 9);
    // Size 1 already too wide.
    EXPECT_EQ(fonts.getOptimalSize(font, "School bus", 1, 1e6), 0);
    EXPECT_EQ(fonts.getOptimalSize(font, "School bus", 0, 0), 0);

    struct Case {
        std::string text;
        double width, height;
    } cases[] = {{"TRUCK", 200, 60}, {"Long object Name", 384, 80}, {"Ö", 50, 300}, {"a\nb", 300, 90}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        int size = fonts.getOptimalSize(font, c.text, c.width, c.height);
        ASSERT_GT(size, 0);
        engine::Size fits = measure(c.text, font, size), next = measure(c.text, font, size + 1);
        EXPECT_TRUE(fits.width < c.width && fits.height < c.height);
        EXPECT_FALSE(next.width < c.width && next.height < c.height);
    }
}

TEST_F(FontsTest, MissingBoundsAreTheContentSize) {
    const std::string font = "LilitaOne-Regular";
    EXPECT_EQ(fonts.getOptimalSize(font, "MOTORCYCLE"), fonts.getOptimalSize(font, "MOTORCYCLE", 480, 320));
    ctx.screen.w = 200;
    EXPECT_EQ(fonts.getOptimalSize(font, "MOTORCYCLE"), fonts.getOptimalSize(font, "MOTORCYCLE", 200, 320));
    EXPECT_LT(fonts.getOptimalSize(font, "MOTORCYCLE", 200), fonts.getOptimalSize(font, "MOTORCYCLE", 480));
}

TEST_F(FontsTest, SearchesStopAtTheUpperBound) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // An empty text is never too wide; an unbounded box never too small.
    EXPECT_EQ(fonts.calculateOptimalFontSize(0, inf, "DejaVuSans").size, kMaxFontSize - 1);
    EXPECT_EQ(fonts.getOptimalSize("DejaVuSans", "x", inf, inf), kMaxFontSize - 1);
    EXPECT_EQ(fonts.getOptimalSize("DejaVuSans", "x", nan, 100), 0);
    EXPECT_EQ(fonts.calculateOptimalFontSize(-3, 100, "DejaVuSans").size, kMaxFontSize - 1);
}

TEST_F(FontsTest, CalculateOptimalFontSizeTestsWidthOnlyAndGivesTheHeightOneSizeUp) {
    const std::string font = "LilitaOne-Regular";
    const FontFit fit = fonts.calculateOptimalFontSize(8, 200, font);
    ASSERT_GT(fit.size, 0);
    EXPECT_LT(measure("aaaaaaaa", font, fit.size).width, 200);
    EXPECT_GE(measure("aaaaaaaa", font, fit.size + 1).width, 200);
    EXPECT_DOUBLE_EQ(fit.height, measure("aaaaaaaa", font, fit.size + 1).height);
    // The height is not a bound: a one-letter probe in a wide box grows past any line height.
    EXPECT_GT(fonts.calculateOptimalFontSize(1, 300, font).size, 100);

    // The utility modules' copies run the same search.
    Util util(ctx.engine.display(), ctx.engine.platform().renderer(), logger);
    Utilities older(ctx.engine.display(), ctx.engine.platform().renderer(), logger, native, ctx.print);
    EXPECT_EQ(util.calculateOptimalFontSize(8, 200, font), fit);
    EXPECT_EQ(older.calculateOptimalFontSize(8, 200, font), fit);
}

}  // namespace
}  // namespace foundation
