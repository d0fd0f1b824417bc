// The category translations: which language a file and a locale give (and when the locale is
// reset to English), and what translate answers for missing categories, keys and texts.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/platform/headless/recording_native_services.hpp"
#include "foundation/startup/app_context.hpp"
#include "support/engine_fixture.hpp"
#include "ui/translation/category_translation.hpp"

namespace {

using nlohmann::json;
using ui::CategoryTranslation;

// A resource tree with a translations file (or none) and a context for one device.
class Harness {
  public:
    // The order of the steps counts: the file must exist and the locale must be set before load,
    // because load reads the file, compares it with the locale and may change that locale. After
    // construction a test therefore sees the finished choice and can go straight to its checks.
    explicit Harness(const std::optional<std::string>& file, bool debug = false, std::string language = "sv",
                     std::string languageAndCountry = "sv-SE") {
        // Without a value no file is written at all, which is a different case from an empty or
        // broken one.
        if (file) {
            std::filesystem::create_directories(m_resources.path() / "lib/translation");
            std::ofstream(m_resources.path() / CategoryTranslation::kFile) << *file;
        }
        m_fx = std::make_unique<testing_support::EngineFixture>(
            engine::EngineConfig{.contentWidth = 480, .contentHeight = 320, .drawEveryFrame = false},
            m_resources.path());
        m_native = std::make_unique<engine::RecordingNativeServices>(m_fx->engine().completions());
        // Debug mode is the simulator's; the same desktop posing as a device has none.
        auto profile = *engine::DeviceProfile::builtIn("simulator");
        if (!debug) profile.environment = "device";
        ctx = std::make_unique<foundation::AppContext>(m_fx->engine(), m_fx->storage(), *m_native, profile,
                                                       logger);
        // A fixed seed makes the choice among several texts the same in each run.
        ctx->rng.seed(7);
        ctx->locale.localeLanguage = std::move(language);
        ctx->locale.localeLanguageAndCountry = std::move(languageAndCountry);
        // The last argument is the callback that is told the language for the fonts. Recording its
        // calls in a list lets tests check how often it was called as well as the value.
        translation = std::make_unique<CategoryTranslation>(
            ctx->storage, ctx->logger, ctx->rng, ctx->locale, ctx->device.debugEnabled,
            [this](const std::string& l) { fontLanguages.push_back(l); });
        translation->load();
    }

    // Counts lines and not occurrences, from the construction of the harness on, so the lines
    // written by load are included.
    int count(const std::string& text) const {
        int n = 0;
        for (const auto& l : lines) n += l.find(text) != std::string::npos;
        return n;
    }

    std::vector<std::string> lines;
    std::vector<std::string> fontLanguages;
    // The logger writes into lines, which is declared before it and so exists before the first
    // message and until after the logger is gone.
    foundation::Logger logger{[this](const std::string& text) { lines.push_back(text); }};
    std::unique_ptr<foundation::AppContext> ctx;
    std::unique_ptr<CategoryTranslation> translation;

  private:
    testing_support::TempDir m_resources;
    std::unique_ptr<testing_support::EngineFixture> m_fx;
    std::unique_ptr<engine::RecordingNativeServices> m_native;
};

// A file listing en and sv, with one key's Swedish text replaced by the given JSON value.
std::string fileWithSwedish(const std::string& swedishGreeting,
                            const std::string& supported = R"(["en", "sv"])") {
    // The argument is pasted in as raw JSON, so a text needs its own quotes and "false" gives the
    // value false. An empty argument leaves out the "sv" key completely, while a quoted empty text
    // keeps the key with "" in it. The key in more_games is complete in both languages, so the
    // greeting alone decides.
    return R"({"supported_languages": )" + supported + R"(, "categories": {
        "more_games": {"more_games": {"en": "More games", "sv": "Fler spel"}},
        "chooser": {"greeting": {"en": "Hello")" +
           (swedishGreeting.empty() ? "" : R"(, "sv": )" + swedishGreeting) + "}}}}";
}

// A language is chosen only if it is listed and each key has a usable value for it. A text, even
// an empty one, and a list with entries count; false, null, a number and an empty list do not. A
// file without categories has no key that could lack Swedish, so listing sv is enough there.
TEST(CategoryTranslation, ChoosesTheLanguageAndResetsTheLocaleOnlyOutsideDebugMode) {
    const std::string complete = fileWithSwedish(R"("Hej")");
    const std::string missingKey = fileWithSwedish("");
    // The language and the locale are separate columns because they differ in debug mode:
    // translations fall back to English while the locale stays Swedish. The flag unreadable is for
    // a file that is missing or cannot be parsed; valid JSON of the wrong shape falls back without
    // that warning.
    struct Case {
        const char* what;
        std::optional<std::string> file;
        bool debug;
        const char* language;  // the current language chosen
        const char* locale;    // localeLanguage and localeLanguageAndCountry afterwards
        const char* localeAndCountry;
        bool unreadable = false;
    } cases[] = {
        {"complete", complete, false, "sv", "sv", "sv-SE"},
        {"complete, debug", complete, true, "sv", "sv", "sv-SE"},
        {"one key without Swedish", missingKey, false, "en", "en", "en-US"},
        {"one key without Swedish, debug", missingKey, true, "en", "sv", "sv-SE"},
        {"Swedish false", fileWithSwedish("false"), false, "en", "en", "en-US"},
        {"Swedish null", fileWithSwedish("null"), false, "en", "en", "en-US"},
        {"Swedish an empty list", fileWithSwedish("[]"), false, "en", "en", "en-US"},
        {"Swedish a number", fileWithSwedish("3"), false, "en", "en", "en-US"},
        {"Swedish a list", fileWithSwedish(R"(["Hej", "Hallå"])"), false, "sv", "sv", "sv-SE"},
        {"Swedish an empty text", fileWithSwedish(R"("")"), false, "sv", "sv", "sv-SE"},
        {"complete but not listed", fileWithSwedish(R"("Hej")", R"(["en"])"), false, "en", "en", "en-US"},
        {"no supported_languages", R"({"categories": {}})", false, "en", "en", "en-US"},
        {"no categories, sv listed", R"({"supported_languages": ["sv"]})", false, "sv", "sv", "sv-SE"},
        {"supported_languages not a list", R"({"supported_languages": "sv", "categories": {}})", false, "en",
         "en", "en-US"},
        {"not an object", R"(["sv"])", false, "en", "en", "en-US"},
        {"broken JSON", R"({"supported_languages": ["sv"], )", false, "en", "en", "en-US", true},
        {"broken JSON, debug", R"({"supported_languages": ["sv"], )", true, "en", "sv", "sv-SE", true},
        {"no file", std::nullopt, false, "en", "en", "en-US", true},
        {"no file, debug", std::nullopt, true, "en", "sv", "sv-SE", true},
    };
    for (const auto& c : cases) {
        // Each case needs its own harness, since load changes the locale and a reset to English
        // would otherwise leak into the next case.
        Harness h(c.file, c.debug);
        EXPECT_EQ(h.translation->currentLanguage(), c.language) << c.what;
        EXPECT_EQ(h.ctx->locale.localeLanguage, c.locale) << c.what;
        EXPECT_EQ(h.ctx->locale.localeLanguageAndCountry, c.localeAndCountry) << c.what;
        // Comparing the whole list shows that the font callback ran exactly once and with the
        // final language, so no fonts are asked for in Swedish before the fallback to English.
        EXPECT_EQ(h.fontLanguages, std::vector<std::string>{c.language}) << c.what;
        // The line names the language of the locale, so it says sv in debug mode even in the cases
        // where English is chosen in the end.
        EXPECT_EQ(h.count("[translation] DEBUG MODE: Setting current language to sv"), c.debug ? 1 : 0)
            << c.what;
        EXPECT_EQ(h.count("[translation] WARNING: Could not retrieve translations"), c.unreadable ? 1 : 0)
            << c.what;
    }
}

TEST(CategoryTranslation, EnglishIsChosenEvenWhenTheFileLacksIt) {
    // The device is German and the file has neither German nor English. English is the last resort
    // and is not checked against the file, so a lookup can come up empty for each key; the Swedish
    // text is not used in its place.
    Harness h(R"({"supported_languages": ["sv"], "categories": {"c": {"k": {"sv": "Hej"}}}})", false, "de",
              "de-DE");
    EXPECT_EQ(h.translation->currentLanguage(), "en");
    EXPECT_EQ(h.ctx->locale.localeLanguageAndCountry, "en-US");
    EXPECT_EQ(h.translation->translate("c", "k"), "");
}

TEST(CategoryTranslation, TranslateAnswersNothingOnlyWithoutACategory) {
    Harness h(fileWithSwedish(R"("Hej")"));
    // Callers can tell two answers apart: no value at all for a missing category, and an empty
    // text for anything that was merely not found. The missing name is written as nil in the log.
    EXPECT_EQ(h.translation->translate(std::nullopt, "x"), std::nullopt);
    EXPECT_EQ(h.count("[translation] Trying to translate nil / x using language sv"), 1);
    EXPECT_EQ(h.count("[translation] translate error: category is missing"), 1);

    // The count is taken beforehand so that the check is about this one call. A message for the
    // unknown category, under whatever wording, would make the difference 2.
    const auto before = h.lines.size();
    EXPECT_EQ(h.translation->translate("settings", "music"), "");
    ASSERT_EQ(h.lines.size(), before + 1);  // the attempt only: an unknown category logs nothing more

    EXPECT_EQ(h.translation->translate("more_games", "more_games"), "Fler spel");
    EXPECT_EQ(h.count("[translation] category more_games text more_games"), 1);
    EXPECT_EQ(h.count("[translation] Found translation for more_games / more_games"), 1);

    EXPECT_EQ(h.translation->translate("more_games", "title"), "");
    EXPECT_EQ(h.count("[translation] Did not find translation for more_games / title"), 1);
    // A missing key is handled like an unknown one: the category is searched, nothing is found and
    // the answer is an empty text, not the empty optional that a missing category gives.
    EXPECT_EQ(h.translation->translate("more_games", std::nullopt), "");
    EXPECT_EQ(h.count("[translation] Did not find translation for more_games / nil"), 1);
}

TEST(CategoryTranslation, TranslateUsesTheCurrentLanguageNotTheLocale) {
    // Swedish lacks one key: debug mode keeps the Swedish locale but translates in English, and
    // a key without an English text gives "".
    Harness h(R"({"supported_languages": ["en", "sv"], "categories": {
        "more_games": {"more_games": {"en": "More games", "sv": "Fler spel"}, "title": {"en": "More Games"},
                       "hint": {"sv": "Tryck här"}}}})",
              true);
    // The locale check comes first to show that both states hold at once: the locale says sv, and
    // the call below still answers in English.
    EXPECT_EQ(h.ctx->locale.localeLanguage, "sv");
    EXPECT_EQ(h.translation->translate("more_games", "more_games"), "More games");
    // This has to stand before the next call, which would add a second line with the same text.
    EXPECT_EQ(h.count("using language en"), 1);
    // The only text of hint is Swedish, and it is not used as a substitute even though the locale
    // is Swedish too.
    EXPECT_EQ(h.translation->translate("more_games", "hint"), "");
}

TEST(CategoryTranslation, AListGivesOneOfItsTextsAtRandom) {
    Harness h(R"({"supported_languages": ["sv"], "categories": {
        "praise": {"done": {"sv": ["Bra jobbat!", "Snyggt!", "Vad duktig du är!"]}}}})");
    // With three equally likely texts the chance that 200 draws miss one is about 3 * (2/3)^200,
    // far below 1e-30. A lookup without an answer would put "(nothing)" into the set as an extra
    // member and make the comparison fail.
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i)
        seen.insert(h.translation->translate("praise", "done").value_or("(nothing)"));
    EXPECT_EQ(seen, (std::set<std::string>{"Bra jobbat!", "Snyggt!", "Vad duktig du är!"}));

    // English is not listed, so a German device falls back to it; an empty list, or one without
    // a single text, holds nothing to say.
    Harness en(R"({"supported_languages": ["sv"], "categories": {
        "praise": {"none": {"sv": "Bra!", "en": []}, "mixed": {"sv": "Bra!", "en": [1, "Great!", null]}}}})",
               false, "de", "de-DE");
    ASSERT_EQ(en.translation->currentLanguage(), "en");
    // An empty list is found under the key but has nothing to pick, so it is logged and answered
    // like a missing translation and no draw from an empty range takes place.
    EXPECT_EQ(en.translation->translate("praise", "none"), "");
    EXPECT_EQ(en.count("Did not find translation for praise / none"), 1);
    // The number and the null are passed over before the draw, which leaves a single candidate.
    // One call is therefore enough, whatever the random generator gives.
    EXPECT_EQ(en.translation->translate("praise", "mixed"), "Great!");
}

}  // namespace
