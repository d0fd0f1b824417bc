// The shipped translation files and the module as start-up wires it: every listed language is
// complete, the numbered table has every id in the languages we ship, and the running app
// translates in the language its device gives.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/platform/headless/recording_native_services.hpp"
#include "support/app_harness.hpp"
#include "support/engine_fixture.hpp"
#include "ui/translation/translation_module.hpp"

namespace {

using nlohmann::json;

// Both tests below run over this list, so a code added here needs to be among the listed languages
// and to have a text for every checked id and a name for the packs.
const std::vector<std::string> kShippedLanguages{"en", "sv", "de", "fr", "es"};

TEST(TranslationData, EveryListedLanguageIsComplete) {
    testing_support::EngineFixture fx;
    engine::RecordingNativeServices native{fx.engine().completions()};
    foundation::Logger logger{[](const std::string&) {}};
    foundation::AppContext ctx(fx.engine(), fx.storage(), native, *engine::DeviceProfile::builtIn("iphone"),
                               logger);
    // Set before the translation is built from ctx.locale, so that the language under test is
    // English whatever the built-in profile says.
    ctx.locale = {"en", "en-US"};
    ui::CategoryTranslation translation(ctx.storage, ctx.logger, ctx.rng, ctx.locale,
                                        ctx.device.debugEnabled);
    translation.load();

    std::vector<std::string> listed;
    for (const json& code : translation.supportedLanguages()) listed.push_back(code.get<std::string>());
    // Checked one way only: a language may be listed without being shipped, but each listed one,
    // shipped or not, must then pass isLanguageSupported.
    for (const std::string& code : kShippedLanguages)
        EXPECT_NE(std::find(listed.begin(), listed.end(), code), listed.end()) << code;
    for (const std::string& code : listed) EXPECT_TRUE(translation.isLanguageSupported(code)) << code;
    // The main menu's house-ad label must never come out empty.
    EXPECT_EQ(translation.translate("more_games", "more_games"), "More games");
}

TEST(TranslationData, TheNumberedTableHasEveryIdInTheShippedLanguages) {
    testing_support::EngineFixture fx;
    std::vector<std::string> lines;
    // Collects what the table logs while it loads and looks up texts, because the test ends by
    // demanding silence. The lambda holds a reference to lines, which is therefore declared first.
    foundation::Logger logger{[&](const std::string& text) { lines.push_back(text); }};
    // Written out by hand, with gaps such as 26 and 74, so a new id is checked only once it is
    // added here.
    std::vector<int> ids{1,  2,  3,  4,  5,  20, 21, 22, 23, 24, 25, 27, 28, 29, 30, 31, 32, 40, 41, 50, 51,
                         52, 53, 54, 55, 70, 71, 72, 73, 75, 76, 77, 78, 79, 80, 81, 82, 90, 91, 92, 93, 94};
    ui::Translation table = ui::Translation::load(fx.storage(), logger, "sv_SE");
    for (const std::string& code : kShippedLanguages) {
        for (int id : ids) {
            auto text = table.getString(id, code);
            EXPECT_TRUE(text && !text->empty()) << code << " " << id;
        }
        // A missing pack entry makes at() throw, and an empty one stops the test, since the loop
        // below would otherwise pass without checking anything.
        const json& packs = table.strings().at(ui::Translation::kPacksId);
        ASSERT_FALSE(packs.empty());
        // getStringFromPackage hands back the pack's id when it finds no name, so a result equal
        // to the id means a missing name. A pack whose real name equals its id would fail here
        // too.
        for (const auto& [pack, names] : packs.items())
            EXPECT_NE(table.getStringFromPackage(pack, code), pack);
    }
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // vector.
    EXPECT_TRUE(lines.empty()) << lines.front();
    EXPECT_EQ(table.getString(50), "Din integritet");
}

TEST(TranslationData, TheRunningAppTranslatesInItsDevicesLanguage) {
    testing_support::AppHarness harness;

    // The simulator: the module is the UI layer's, and the numbered table follows sv_SE.
    ASSERT_TRUE(harness.launch({.device = "simulator"}));
    // A plain pointer into the running game's services, fetched again after the second launch
    // below.
    ui::TranslationModule* module = harness.game().services().ui.translation.get();
    ASSERT_NE(module, nullptr);
    ASSERT_TRUE(module->translation().currentLanguage());
    EXPECT_EQ(harness.linesWith("DEBUG MODE: Setting current language to").size(), 1u);
    // The language is read from the module, not fixed here, and the expected text is looked up
    // under it. The const lookup needs all three keys to exist, as operator[] on a const json does
    // not handle a missing one.
    const std::string& language = *module->translation().currentLanguage();
    const json& categories = module->translation().categories();
    EXPECT_EQ(module->translate("more_games", "more_games"),
              categories["more_games"]["more_games"][language].get<std::string>());
    EXPECT_EQ(harness.linesWith("[fonts] setting language to " + language).size(), 1u);
    EXPECT_EQ(module->strings().currentLocaleShort(), "sv");
    EXPECT_EQ(module->getString(52), "Jag godkänner");

    // A phone in a language we do not ship: English everywhere, and the locale says so.
    testing_support::TempDir dir;
    const auto profile = dir.path() / "nb-phone.json";
    // The stream is a temporary, closed at the end of this statement, so the whole profile is on
    // disk before launch is given its path.
    std::ofstream(profile) << R"({"environment": "device", "store": "google", "platformName": "Android",
                                  "locale": {"language": "nb", "country": "NO"}})";
    ASSERT_TRUE(harness.launch({.device = profile.string()}));
    foundation::AppContext& phone = harness.game().ctx();
    // The profile says nb and NO, yet both locale fields read as English: the language becomes en
    // and the pair en-US, not en-NO.
    EXPECT_EQ(phone.locale.localeLanguage, "en");
    EXPECT_EQ(phone.locale.localeLanguageAndCountry, "en-US");
    module = harness.game().services().ui.translation.get();
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->translate("more_games", "more_games"), "More games");
    EXPECT_EQ(module->getString(52), "I agree");
    harness.quit();
}

}  // namespace
