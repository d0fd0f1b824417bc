// The consent prompt on the headless alert: what it asks, in the player's language, and what
// each answer does: agreeing saves the consent before the ad manager starts its networks,
// learning more only opens the data-policy page, dismissing does nothing, and an answer that
// comes after the prompt has gone is dropped.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>

#include "ads/ad_popup.hpp"
#include "ads/ads_manager.hpp"
#include "ads/gdpr_fixture.hpp"

namespace {

using ads::ConsentLevel;
using ads_test::GdprFixture;
using nlohmann::json;

const char* kPolicy = "https://maker.example/privacy";

// A network provider that, when started, notes what the consent and gdpr.json said then.
class ProbeProvider final : public ads::AdsBase {
  public:
    ProbeProvider(foundation::Logger& logger, std::function<void()> onStart)
        : AdsBase("ADMOB", logger), m_onStart(std::move(onStart)) {
        m_valid = true;
    }
    void start() override {
        m_onStart();
        m_started = true;
    }

  private:
    std::function<void()> m_onStart;
};

struct Prompt {
    explicit Prompt(ads::AdPopupDef def = {.dataPolicyUrl = kPolicy}) {
        manager.init({{"amazon", {{"providers", {{"admob", json::object()}}}}}});
        popup = std::make_unique<ads::AdPopup>(t.f.native, t.f.logger, t.strings, gdpr, manager, def);
    }
    // Shows the prompt, answers it with the button and lets the answer arrive.
    void answer(int button) {
        t.f.native.pushAlertAnswer(button);
        popup->create();
        t.f.fx.frame();
    }
    std::vector<json> opened() const {
        std::vector<json> out;
        for (const auto& r : t.f.native.record())
            if (r["op"] == "openUrl") out.push_back(r["url"]);
        return out;
    }

    GdprFixture t{"sv_SE"};
    std::vector<json> seenAtStart;  // gdpr.json as the network found it when started
    ads::AdsManager manager{t.f.ctx, t.f.http,
                            [this](const std::string&, const json&, const ads::ProviderCallbacks&,
                                   ads::ProviderEnv& env) -> std::unique_ptr<ads::AdsBase> {
                                return std::make_unique<ProbeProvider>(t.f.logger, [this, &env] {
                                    seenAtStart.push_back(t.json());
                                    EXPECT_TRUE(env.consent && env.consent->haveConsent());
                                });
                            }};
    // The store fills the manager's consent, the one its providers were given.
    ads::GDPRManager gdpr{t.f.fx.storage(), t.f.logger, t.f.fx.clock(),
                          t.strings,        "sv_SE",    manager.consent()};
    std::unique_ptr<ads::AdPopup> popup;
};

TEST(AdPopup, AsksInThePlayersLanguage) {
    Prompt p;
    p.popup->create();
    ASSERT_EQ(p.t.f.native.record().size(), 1u);
    EXPECT_EQ(p.t.f.native.record()[0], (json{{"op", "alert"},
                                              {"title", "Din integritet"},
                                              {"message", "Får vi visa annonser?"},
                                              {"buttons", {"Jag godkänner", "Learn more"}}}));
}

TEST(AdPopup, AgreeingSavesTheConsentBeforeTheNetworksStart) {
    Prompt p;
    p.gdpr.init();
    p.answer(ads::AdPopup::kAgree);
    EXPECT_EQ(p.gdpr.getConsent(), ConsentLevel::Cookie);
    ASSERT_EQ(p.seenAtStart.size(), 1u);
    EXPECT_EQ(p.seenAtStart[0]["consentLevel"], 2);
    EXPECT_EQ(p.seenAtStart[0]["consentText"], "Får vi visa annonser?");
    EXPECT_EQ(p.seenAtStart[0]["consentBtn0"], "Jag godkänner");
    EXPECT_EQ(p.seenAtStart[0]["consentBtn1"], "Learn more");
    EXPECT_TRUE(p.seenAtStart[0]["consentDate"].is_string());
    EXPECT_NE(p.manager.findProvider("ADMOB"), nullptr);
    EXPECT_TRUE(p.opened().empty());
    EXPECT_EQ(p.t.f.linesWith("alert answered with button 1"), 1);
}

// The other answers leave the consent and the file alone and start nothing.
TEST(AdPopup, OtherAnswersNeitherRecordNorStart) {
    struct Case {
        int button;
        const char* policy;
        bool opens;
        std::vector<json> opened;
        const char* warning;
    } cases[] = {
        {ads::AdPopup::kLearnMore, kPolicy, true, {kPolicy}, nullptr},
        {ads::AdPopup::kLearnMore, kPolicy, false, {kPolicy}, "could not be opened"},
        {ads::AdPopup::kLearnMore, "", true, {}, "no data-policy page is set"},
        {0, kPolicy, true, {}, nullptr},  // dismissed
    };
    for (const auto& c : cases) {
        Prompt p({.dataPolicyUrl = c.policy});
        p.t.f.native.setOpenUrlResult(c.opens);
        p.answer(c.button);
        const std::string label = std::to_string(c.button) + " " + c.policy;
        EXPECT_EQ(p.opened(), c.opened) << label;
        EXPECT_EQ(p.gdpr.getConsent(), std::nullopt) << label;
        EXPECT_FALSE(p.t.text()) << label;
        EXPECT_TRUE(p.seenAtStart.empty()) << label;
        EXPECT_EQ(p.t.f.linesWith("AD POPUP"), c.warning ? 2 : 1) << label;
        if (c.warning) {
            EXPECT_EQ(p.t.f.linesWith(c.warning), 1) << label;
        }
    }
}

// The page is a setting of the game: none in the settings that ship, so learning more says there
// is nothing to open; a settings.json that names one has it opened.
TEST(AdPopup, TheDataPolicyPageComesFromTheSettings) {
    testing_support::EngineFixture shipped;
    foundation::Logger quiet{[](const std::string&) {}};
    const foundation::Settings asShipped(shipped.storage(), quiet);
    EXPECT_TRUE(asShipped.get("dataPolicyUrl").is_string()) << "the key is in settings.json";
    EXPECT_EQ(ads::AdPopupDef::fromSettings(asShipped).dataPolicyUrl, "");
    Prompt none(ads::AdPopupDef::fromSettings(asShipped));
    none.answer(ads::AdPopup::kLearnMore);
    EXPECT_TRUE(none.opened().empty());
    EXPECT_EQ(none.t.f.linesWith("no data-policy page is set; there is nothing to open"), 1);

    for (const json& value : {json("https://maker.example/data-policy"), json(7), json(nullptr)}) {
        testing_support::TempDir resources;
        std::filesystem::create_directories(resources.path() / "Classes/Config");
        std::ofstream(resources.path() / "Classes/Config/settings.json")
            << json{{"dataPolicyUrl", value}}.dump();
        testing_support::EngineFixture fx(
            {.contentWidth = 480, .contentHeight = 320, .drawEveryFrame = false}, resources.path());
        const foundation::Settings settings(fx.storage(), quiet);
        Prompt p(ads::AdPopupDef::fromSettings(settings));
        p.answer(ads::AdPopup::kLearnMore);
        const std::vector<json> expected = value.is_string() ? std::vector<json>{value} : std::vector<json>{};
        EXPECT_EQ(p.opened(), expected) << value;
    }
}

TEST(AdPopup, AnAnswerAfterThePromptHasGoneIsDropped) {
    Prompt p;
    p.t.f.native.pushAlertAnswer(ads::AdPopup::kAgree);
    p.popup->create();
    p.popup.reset();
    p.t.f.fx.frame();
    EXPECT_EQ(p.gdpr.getConsent(), std::nullopt);
    EXPECT_FALSE(p.t.text());
    EXPECT_TRUE(p.seenAtStart.empty());
}

}  // namespace
