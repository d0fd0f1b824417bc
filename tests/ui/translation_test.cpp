// The numbered string table: the language it picks from the locale identifier, and how
// getString and getStringFromPackage fall back when a text is missing.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/engine_fixture.hpp"
#include "ui/translation/translation.hpp"

namespace {

using nlohmann::json;
using ui::Translation;

// Collects what a logger writes so a test can count messages. The logger's callback holds this, so
// an instance has to stay where it was built; lines is declared before logger and therefore
// outlives it.
struct Captured {
    std::vector<std::string> lines;
    foundation::Logger logger{[this](const std::string& text) { lines.push_back(text); }};
    // DEBUG is set so that low-level messages reach lines as well as the warnings.
    Captured() { logger.setGlobalLogLevel(foundation::Logger::DEBUG); }
    // Counts lines that contain the text, not occurrences: a line holding it twice adds one. It is
    // a plain substring match, so "index: 5" would also count a warning for 52.
    int count(const std::string& text) const {
        int n = 0;
        for (const auto& l : lines) n += l.find(text) != std::string::npos;
        return n;
    }
};

// The gaps are deliberate: agree has no Swedish, learn no English, the Swedish rating title is a
// number, and dinosaurs has only German. Parsed during static initialization, so a syntax error
// here throws before any test runs.
const json kTranslationConfig = json::parse(R"({
  "userConsent": {
    "header": {"en": "Your privacy", "sv": "Din integritet", "zh_tw": "header zh_tw", "zh_cn": "header zh_cn"},
    "body": {"en": "We use identifiers.", "sv": "Vi använder identifierare."},
    "agree": {"en": "I agree"},
    "learn": {"sv": "Läs mer"}
  },
  "rating": {"title": {"en": "Enjoying the game?", "sv": 7}},
  "packs": {
    "vehicles": {"en": "Vehicles", "sv": "Fordon"},
    "animals": {"en": "Animals"},
    "dinosaurs": {"de": "Dinosaurier"}
  }
})");

// Matching ignores case and accepts a hyphen as separator. Chinese needs a region it knows: zh_TW
// gives zh_tw, while zh_HK and bare zh give en.
TEST(Translation, ChoosesTheCodeFromTheLocaleIdentifier) {
    struct Case {
        const char* identifier;
        const char* code;
    } cases[] = {
        {"en_US", "en"}, {"en_GB", "en"}, {"pt_BR", "pt"},    {"sv_SE", "sv"},    {"SV_se", "sv"},
        {"sv", "sv"},    {"de-AT", "de"}, {"zh_TW", "zh_tw"}, {"zh_CN", "zh_cn"}, {"ZH_TW", "zh_tw"},
        {"zh_HK", "en"}, {"zh", "en"},    {"nb_NO", "en"},    {"", "en"},         {"s", "en"},
        {"ja_JP", "ja"}, {"ko_KR", "ko"}, {"ru_RU", "ru"},    {"fr_CA", "fr"},    {"ar_EG", "ar"},
        {"it_IT", "it"}, {"nl_BE", "nl"}, {"tr_TR", "tr"},    {"da_DK", "da"},    {"cs_CZ", "cs"},
        {"pl_PL", "pl"}, {"es_MX", "es"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Translation::chooseLanguage(c.identifier), c.code) << c.identifier;
        // A fresh capture for each row keeps the counts below from adding up across rows.
        Captured cap;
        Translation table(cap.logger, kTranslationConfig, c.identifier);
        EXPECT_EQ(table.currentLocaleShort(), c.code) << c.identifier;
        // Only a real match announces itself; the fall-back to English is silent.
        const bool matched = std::string(c.code) != "en" || std::string_view(c.identifier).starts_with("en");
        // For en_GB one announcement is expected, for nb_NO none, though both end as en. The
        // starts_with test above is case-sensitive, so a row such as EN_US would be taken as
        // unmatched.
        EXPECT_EQ(cap.count("[System] Language: " + std::string(c.code)), matched ? 1 : 0) << c.identifier;
    }
    // The rows above reach 18 distinct codes, so a newly supported language needs a row there as
    // well as a new count here.
    EXPECT_EQ(Translation::languageCodes().size(), 18u);
}

TEST(Translation, GetStringFallsBackToEnglish) {
    Captured cap;
    Translation sv(cap.logger, kTranslationConfig, "sv_SE");
    EXPECT_EQ(sv.getString(51), "Vi använder identifierare.");
    EXPECT_EQ(sv.getString(51, "en"), "We use identifiers.");
    // Has to come before the first missing lookup, because cap keeps every warning until the test
    // ends.
    EXPECT_EQ(cap.count("Translation not found"), 0);

    // No Swedish text: the English one, with the warning naming the id.
    EXPECT_EQ(sv.getString(52), "I agree");
    EXPECT_EQ(cap.count("Warning: Translation not found at index: 52"), 1);
    // A value that is no text counts as missing.
    EXPECT_EQ(sv.getString(1), "Enjoying the game?");
    // The trailing space ends the number, so a warning for 10 or 12 would not count.
    EXPECT_EQ(cap.count("Warning: Translation not found at index: 1 "), 1);
    // Neither the language nor English: nothing, never a crash.
    EXPECT_EQ(sv.getString(53, "de"), std::nullopt);
    EXPECT_EQ(sv.getString(999), std::nullopt);
    EXPECT_EQ(cap.count("Warning: Translation not found at index: 999"), 1);
    EXPECT_EQ(sv.getString(Translation::kPacksId), std::nullopt);

    // The two Chinese codes find their own texts.
    EXPECT_EQ(Translation(cap.logger, kTranslationConfig, "zh_TW").getString(50), "header zh_tw");
    EXPECT_EQ(Translation(cap.logger, kTranslationConfig, "zh_CN").getString(50), "header zh_cn");
    EXPECT_EQ(Translation(cap.logger, kTranslationConfig, "zh_HK").getString(50), "Your privacy");
}

TEST(Translation, PackNamesFallBackToEnglishThenToTheId) {
    Captured cap;
    Translation sv(cap.logger, kTranslationConfig, "sv_SE");
    EXPECT_EQ(sv.getStringFromPackage("vehicles"), "Fordon");
    EXPECT_EQ(sv.getStringFromPackage("vehicles", "en"), "Vehicles");
    // Both lookups so far found their text directly, so nothing may have been logged yet.
    EXPECT_EQ(cap.count("[Localization]"), 0);

    EXPECT_EQ(sv.getStringFromPackage("animals"), "Animals");
    EXPECT_EQ(cap.count("Warning: Translation not found for pack: animals"), 1);
    EXPECT_EQ(sv.getStringFromPackage("dinosaurs"), "dinosaurs");
    EXPECT_EQ(cap.count("Warning: Translation not found for pack: dinosaurs"), 1);
    EXPECT_EQ(sv.getStringFromPackage("dinosaurs", "de"), "Dinosaurier");

    EXPECT_EQ(sv.getStringFromPackage("castles"), "???");
    EXPECT_EQ(cap.count("Package name not found!"), 1);
}

TEST(Translation, DefaultAudioLocaleNeedsRecordedVoices) {
    Captured cap;
    EXPECT_EQ(Translation(cap.logger, kTranslationConfig, "sv_SE", {"en", "sv"}).getDefaultAudioLocale(),
              "sv");
    EXPECT_EQ(Translation(cap.logger, kTranslationConfig, "sv_SE", {"en"}).getDefaultAudioLocale(), "en");
    // With no list of recorded voices, even a Swedish locale gets English audio.
    EXPECT_EQ(Translation(cap.logger, kTranslationConfig, "sv_SE").getDefaultAudioLocale(), "en");
}

TEST(Translation, ABrokenDataFileGivesAnEmptyTable) {
    testing_support::TempDir resources;
    // An ofstream creates no directories, and its failure to open would go unnoticed here.
    std::filesystem::create_directories(resources.path() / "lib");
    // The JSON stops in the middle of a value. The temporary stream closes at the end of the
    // statement, so the text is on disk before load reads it.
    std::ofstream(resources.path() / Translation::kConfigFile) << R"({"userConsent": {"header": )";
    testing_support::EngineFixture fx({.contentWidth = 480, .contentHeight = 320, .drawEveryFrame = false},
                                      resources.path());
    Captured cap;
    Translation table = Translation::load(fx.storage(), cap.logger, "sv_SE");
    EXPECT_TRUE(table.strings().empty());
    EXPECT_EQ(cap.count("could not read the string table"), 1);
    // The language comes from the identifier alone, so it survives the loss of the table.
    EXPECT_EQ(table.currentLocaleShort(), "sv");
    EXPECT_EQ(table.getString(50), std::nullopt);
    EXPECT_EQ(table.getStringFromPackage("vehicles"), "???");
}

}  // namespace
