// The consent store: the area test on the locale, the start level and what gdpr.json makes of
// it, recording an answer with its date and texts, and what becomes of a file that is broken
// or cannot be written.
#include <gtest/gtest.h>

#include <filesystem>

#include "ads/gdpr_fixture.hpp"

namespace {

using ads::ConsentLevel;
using ads::ConsentRecord;
using ads::GDPRManager;
using ads_test::GdprFixture;
using nlohmann::json;

TEST(GDPRManager, AreaTestReadsTheRegionOfTheLocaleAsTheDeviceGivesIt) {
    struct Case {
        const char* identifier;
        bool inArea;
        const char* line;
    } cases[] = {
        {"sv_SE", true, "is_eu: SE true"},
        {"en_GB", true, "is_eu: GB true"},
        {"el_GR", true, "is_eu: GR true"},
        {"de-at", true, "is_eu: AT true"},
        {"nb_NO", true, "is_eu: NO true"},
        {"en_US", false, "is_eu: US false"},
        {"sv", false, "is_eu:  false"},
        {"", false, "is_eu:  false"},
        {"sr_Latn_RS", false, "is_eu: RS false"},
        // The forms a desktop gives: encoding and modifier are not part of the region.
        {"en_GB.UTF-8", true, "is_eu: GB true"},
        {"en-GB", true, "is_eu: GB true"},
        {"en_GB@euro", true, "is_eu: GB true"},
        {"fr_FR.UTF-8@euro", true, "is_eu: FR true"},
        {"en_US.UTF-8", false, "is_eu: US false"},
        {"fil_PH", false, "is_eu: PH false"},
        {"C.UTF-8", false, "is_eu:  false"},
        // Iceland is in the economic area with Liechtenstein and Norway.
        {"is_IS", true, "is_eu: IS true"},
        {"de_LI", true, "is_eu: LI true"},
    };
    for (const auto& c : cases) {
        GdprFixture t(c.identifier);
        EXPECT_EQ(t.gdpr.isEu(), c.inArea) << c.identifier;
        EXPECT_EQ(t.f.linesWith(c.line), 1) << c.identifier;
    }
}

TEST(GDPRManager, BeforeInitNothingIsSetOrWritten) {
    GdprFixture t("en_US");
    EXPECT_EQ(t.gdpr.getConsent(), std::nullopt);
    EXPECT_FALSE(t.gdpr.haveConsent());
    EXPECT_FALSE(t.f.consent.level());
    EXPECT_FALSE(t.text());
}

// Each row: the locale, gdpr.json before init ("" for none), the level init leaves, and the
// file afterwards (null: left as it was), with the warnings of the store and of the storage.
TEST(GDPRManager, InitTakesTheStartLevelThenTheFile) {
    const json outsideWritten = {
        {"consentLevel", 3}, {"consentText", ""}, {"consentBtn0", ""}, {"consentBtn1", ""}};
    json insideWritten = outsideWritten;
    insideWritten["consentLevel"] = -1;
    struct Case {
        const char* identifier;
        std::string before;
        ConsentLevel level;
        json after;
        int gdprWarnings, storageLines;
    } cases[] = {
        {"en_US", "", ConsentLevel::Yes, outsideWritten, 0, 0},
        {"sv_SE", "", ConsentLevel::Undefined, insideWritten, 0, 0},
        {"en_US", R"({"consentLevel":2})", ConsentLevel::Cookie, nullptr, 0, 0},
        {"sv_SE", R"({"consentLevel":3})", ConsentLevel::Yes, nullptr, 0, 0},
        {"en_US", R"({"consentLevel":1})", ConsentLevel::No, nullptr, 0, 0},
        {"en_US", R"({"consentLevel":0})", ConsentLevel::Revoke, nullptr, 0, 0},
        // A record without a level has no answer, whatever the area says.
        {"en_US", R"({"consentText":"x"})", ConsentLevel::Undefined, nullptr, 0, 0},
        {"en_US", R"({"consentLevel":"3"})", ConsentLevel::Undefined, nullptr, 1, 0},
        {"en_US", R"({"consentLevel":7})", ConsentLevel::Undefined, nullptr, 1, 0},
        {"en_US", R"({"consentLevel":2.5})", ConsentLevel::Undefined, nullptr, 1, 0},
        // Broken files keep the start level and are not written over.
        {"en_US", R"({"consentLevel":)", ConsentLevel::Yes, nullptr, 0, 1},
        {"sv_SE", R"({"consentLevel":)", ConsentLevel::Undefined, nullptr, 0, 1},
        {"sv_SE", "[3]", ConsentLevel::Undefined, nullptr, 1, 0},
    };
    for (const auto& c : cases) {
        GdprFixture t(c.identifier);
        if (!c.before.empty()) t.put(c.before);
        t.gdpr.init();
        const std::string label = std::string(c.identifier) + " " + c.before;
        EXPECT_EQ(t.gdpr.getConsent(), c.level) << label;
        EXPECT_EQ(t.f.consent.level(), c.level) << label;  // the providers' view of it
        EXPECT_EQ(t.gdpr.haveConsent(), c.level >= ConsentLevel::Cookie) << label;
        if (c.after.is_null()) {
            EXPECT_EQ(t.text(), c.before) << label;
        } else {
            EXPECT_EQ(t.json(), c.after) << label;
        }
        EXPECT_EQ(t.f.linesWith("GDPR") - t.f.linesWith("is_eu:"), c.gdprWarnings) << label;
        EXPECT_EQ(t.storageLines(), c.storageLines) << label;
    }
}

TEST(GDPRManager, InitReadsEveryFieldAndDropsOnlyTheBadOnes) {
    GdprFixture t("sv_SE");
    t.put(R"({"consentLevel":2,"consentDate":"d","consentText":"m","consentBtn0":"a","consentBtn1":"l"})");
    t.gdpr.init();
    EXPECT_EQ(*t.gdpr.record(), (ConsentRecord{ConsentLevel::Cookie, "d", "m", "a", "l"}));

    GdprFixture bad("sv_SE");
    bad.put(R"({"consentLevel":1,"consentDate":5,"consentText":"m","consentBtn0":null,"consentBtn1":["l"]})");
    bad.gdpr.init();
    EXPECT_EQ(*bad.gdpr.record(), (ConsentRecord{ConsentLevel::No, std::nullopt, "m", "", ""}));
    EXPECT_EQ(bad.f.linesWith("consentDate holds 5; read as no date"), 1);
    EXPECT_EQ(bad.f.linesWith("consentBtn0 holds null; read as no text"), 1);
    EXPECT_EQ(bad.f.linesWith("consentBtn1 holds [\"l\"]; read as no text"), 1);
}

// The answer carries the date and the texts in the prompt's language (Swedish lacks the
// learn-more text, so the table's English one stands), is saved at once and reads back whole.
TEST(GDPRManager, SetConsentRecordsDateAndTextsAndSavesThem) {
    GdprFixture t("sv_SE");
    t.f.fx.clock().setWallStart(1623758400);  // 2021-06-15 12:00 UTC
    t.gdpr.init();
    EXPECT_TRUE(t.gdpr.setConsent(ConsentLevel::Cookie));
    EXPECT_TRUE(t.gdpr.haveConsent());

    json file = t.json();
    EXPECT_EQ(file["consentLevel"], 2);
    ASSERT_TRUE(file["consentDate"].is_string());
    const std::string date = file["consentDate"];
    EXPECT_NE(date.find("2021"), std::string::npos) << date;
    EXPECT_EQ(file["consentText"], "Får vi visa annonser?");
    EXPECT_EQ(file["consentBtn0"], "Jag godkänner");
    EXPECT_EQ(file["consentBtn1"], "Learn more");
    EXPECT_EQ(t.f.linesWith("set_consent: " + date + " 2"), 1);

    ads::Consent again;
    GDPRManager reader(t.f.fx.storage(), t.f.logger, t.f.fx.clock(), t.strings, "sv_SE", again);
    reader.init();
    EXPECT_EQ(*reader.record(), *t.gdpr.record());
}

// A broken file is left alone at start-up, but the user's new answer replaces it.
TEST(GDPRManager, AnAnswerReplacesABrokenFile) {
    GdprFixture t("en_US");
    t.put("{");
    t.gdpr.init();
    EXPECT_EQ(t.text(), "{");
    EXPECT_TRUE(t.gdpr.setConsent(ConsentLevel::No));
    EXPECT_EQ(t.json()["consentLevel"], 1);
}

// Without a documents folder nothing can be written: init keeps the start level, the answer
// holds for the run, and the failure is reported once by the storage and in the answer.
TEST(GDPRManager, AFailedWriteIsReportedAndTheLevelHolds) {
    GdprFixture t("sv_SE");
    std::filesystem::remove_all(t.file().parent_path());
    t.gdpr.init();
    EXPECT_EQ(t.gdpr.getConsent(), ConsentLevel::Undefined);
    EXPECT_FALSE(t.gdpr.setConsent(ConsentLevel::Cookie));
    EXPECT_EQ(t.gdpr.getConsent(), ConsentLevel::Cookie);
    EXPECT_FALSE(t.text());
    EXPECT_GE(t.storageLines(), 1);
}

}  // namespace
