// The facade over real measurement clients on the scripted transport: which trackers are
// built, who hears an event or a screen view, the default label, Flurry and the call log.
#include "telemetry/analytics.hpp"

#include <gtest/gtest.h>

#include "ga_test_bed.hpp"

namespace {

using telemetry_test::field;
using telemetry_test::GaBed;

// An active entry that is not live, so testID is the id it starts with. The refused cases further
// down are this entry with one key missing or changed.
const nlohmann::json kTracker = {{"active", true}, {"isLive", false}, {"testID", "UA-APP"}};

// Facade and measurement clients are real here; what a test reads back are the requests on the
// bed's scripted transport. The bed and the cursor into its requests live for the whole test, so a
// second make() goes on in the same request list and the same log lines.
class AnalyticsTest : public ::testing::Test {
  protected:
    // autoScreenViews: the fourth argument of init, when given.
    telemetry::Analytics& make(nlohmann::json config, std::optional<bool> autoScreenViews = std::nullopt) {
        // Replaces the facade of an earlier make(), so a reference returned before is dead from
        // here on. The clients come from bed.make() and share one HTTP client, which puts the hits
        // of both trackers into one list in the order they were sent.
        analytics = std::make_unique<telemetry::Analytics>(
            bed.logger,
            telemetry::AnalyticsDef{.makeClient = [this](const std::string&) { return bed.make(); },
                                    .defaultLabel = [] { return std::string("com.example.pkg"); },
                                    .keepCalls = true});
        // Without a value the shorter call is made, so the tests run on init's own default instead
        // of a false passed in from here.
        if (autoScreenViews)
            analytics->init(config, "uuid-1", "com.example.content", *autoScreenViews);
        else
            analytics->init(config, "uuid-1", "com.example.content");
        bed.frame();
        return *analytics;
    }
    // The tracking ids of the hits sent since the last call, each with its own parameters.
    std::vector<std::string> sent() {
        std::vector<std::string> out;
        const auto& r = bed.fake->requests();
        // The cursor is a member and moves past what it has read, so a call whose result is thrown
        // away clears the hits sent so far from the next comparison.
        for (; seen < r.size(); ++seen) {
            const std::string& b = r[seen].body;
            // Reads as "tid t ec/ea/el/ev/cd". An absent field is empty but its slash stays: an
            // event without value or screen ends in "//", and a screen view has "////" before its
            // name. Values keep their wire escapes, so a space shows as %20.
            out.push_back(field(b, "tid") + " " + field(b, "t") + " " + field(b, "ec") + "/" +
                          field(b, "ea") + "/" + field(b, "el") + "/" + field(b, "ev") + "/" +
                          field(b, "cd"));
        }
        return out;
    }

    // Declared before the facade and so destroyed after it: the clients work on the bed's engine,
    // HTTP client and logger until they go.
    GaBed bed;
    std::unique_ptr<telemetry::Analytics> analytics;
    size_t seen = 0;
};

nlohmann::json both() {
    nlohmann::json crosspromo = kTracker;
    crosspromo["testID"] = "UA-PROMO";
    return {{"collectUrl", telemetry_test::kCollect}, {"ga_app", kTracker}, {"ga_crosspromo", crosspromo}};
}

// The tracker argument means two things: an event that names ga_crosspromo still reaches both
// clients, while a screen view goes to the named one, ga_app when none is given.
TEST_F(AnalyticsTest, BothTrackersHearEveryEventButOnlyTheNamedOneItsScreenView) {
    auto& a = make(both());
    EXPECT_EQ(a.providers(), (std::vector<std::string>{"ga_app", "ga_crosspromo"}));
    // Each new tracker's Session goes to every client built so far.
    EXPECT_EQ(sent(), (std::vector<std::string>{"UA-APP event Session/com.example.pkg/com.example.pkg//",
                                                "UA-APP event Session/com.example.pkg/com.example.pkg//",
                                                "UA-PROMO event Session/com.example.pkg/com.example.pkg//"}));
    // The second argument of init arrives as cid and the third as aid. The default label is
    // neither of them; it comes from the defaultLabel callback.
    EXPECT_EQ(a.client("ga_app")->defaultParams()["cid"], "uuid-1");
    EXPECT_EQ(a.client("ga_app")->defaultParams()["aid"], "com.example.content");

    a.event("Scratch", "Completed");
    a.event("AdsHouse", "1x1", "com.other_b", "ga_crosspromo", 3);
    a.event("Game", "Level 1", nullptr, "ga_app", 5);  // a value without a label is dropped
    a.scene("Classes.Scenes.MenuScene");
    a.scene("Classes.Scenes.MenuScene", "ga_crosspromo");
    EXPECT_EQ(sent(), (std::vector<std::string>{
                          "UA-APP event Scratch/Completed/com.example.pkg//",
                          "UA-PROMO event Scratch/Completed/com.example.pkg//",
                          "UA-APP event AdsHouse/1x1/com.other_b/3/",
                          "UA-PROMO event AdsHouse/1x1/com.other_b/3/",
                          "UA-APP event Game/Level%201/com.example.pkg//",
                          "UA-PROMO event Game/Level%201/com.example.pkg//",
                          "UA-APP screenview ////Classes.Scenes.MenuScene",
                          "UA-PROMO screenview ////Classes.Scenes.MenuScene",
                      }));
}

// An event or screen view that names no tracker counts as named for ga_app. With that one not
// started it is dropped, even though ga_crosspromo is running and would otherwise hear the event
// too.
TEST_F(AnalyticsTest, OnlyTheCrossPromotionTrackerHearsNothingNamedForTheApp) {
    auto config = both();
    config.erase("ga_app");
    auto& a = make(config);
    // One client, one Session hit; with both trackers it is three, because the second Session goes
    // to two clients.
    EXPECT_EQ(sent().size(), 1u);
    a.event("Scratch", "Completed");
    a.scene("Classes.Scenes.MenuScene");
    EXPECT_TRUE(sent().empty());
    a.event("CrossPromo", "PromoBait", nullptr, "ga_crosspromo");
    EXPECT_EQ(sent(), (std::vector<std::string>{"UA-PROMO event CrossPromo/PromoBait/com.example.pkg//"}));
}

TEST_F(AnalyticsTest, ABadTrackerIsLoggedAndSkippedAndTheOtherStarts) {
    struct Case {
        nlohmann::json app;
        // Empty for an entry that is skipped without this test expecting a message.
        std::string line;
    };
    const Case cases[] = {
        {{{"active", true}, {"isLive", false}},
         "Google Analytics fatal error. Test tracking ID is required."},
        {{{"active", true}, {"testID", "UA-APP"}}, "isLive parameter is required"},
        {{{"active", true}, {"isLive", true}, {"testID", "UA-APP"}},
         "Production tracking ID is required when Live."},
        {"yes", "the ga_app entry is not a table"},
        {{{"active", false}, {"testID", "UA-APP"}}, ""},
    };
    // All rounds share one bed, so the lines are cleared first: a count of 1 then belongs to this
    // round's entry.
    for (const auto& c : cases) {
        bed.lines.clear();
        auto config = both();
        config["ga_app"] = c.app;
        auto& a = make(config);
        EXPECT_EQ(a.providers(), (std::vector<std::string>{"ga_crosspromo"})) << c.app.dump();
        EXPECT_EQ(a.client("ga_app"), nullptr);
        // An empty text is found in every line, so counting it would say nothing about the
        // inactive entry.
        if (!c.line.empty()) {
            EXPECT_EQ(bed.linesWith(c.line), 1u) << c.line;
        }
        sent();
    }
    // Without a collect URL no tracker starts.
    auto config = both();
    config.erase("collectUrl");
    EXPECT_TRUE(make(config).providers().empty());
    // Two lines for two active entries: the missing URL is reported per tracker, not once per
    // init.
    EXPECT_EQ(bed.linesWith("no collectUrl in the analytics settings"), 2u);
    EXPECT_TRUE(make("not a table").providers().empty());
    EXPECT_EQ(bed.linesWith("Invalid configuraiton"), 1u);
}

// Flurry gets no default label. Without a label, category and action are joined into the name,
// "ScratchCompleted"; with one, the category is the name and action and label go along as a pair.
TEST_F(AnalyticsTest, FlurryHearsTheCallersOwnLabelAndTheKeyIsNeverLogged) {
    auto config = both();
    config["flurry"] = {{"active", true}, {"apiKey", "FLURRY-SECRET"}};
    auto& a = make(config);
    EXPECT_EQ(a.providers(), (std::vector<std::string>{"ga_app", "ga_crosspromo", "flurry"}));
    a.event("Scratch", "Completed");
    a.event("MenuScene", "onRateGame", "com.store");
    // An empty action is logged as wrongly reported, yet the event still goes out under the bare
    // category.
    a.event("Scratch", "");
    using E = telemetry::Flurry::Event;
    EXPECT_EQ(a.flurry().events(), (std::vector<E>{{"ScratchCompleted", {}},
                                                   {"MenuScene", std::pair{"onRateGame", "com.store"}},
                                                   {"Scratch", {}}}));
    EXPECT_EQ(bed.linesWith("Incorrectly reported analytics event for Scratch"), 1u);
    // The lines were not cleared in this test, so the count covers init as well as the events.
    EXPECT_EQ(bed.linesWith("FLURRY-SECRET"), 0u);
    // Flurry only when exactly true.
    config["flurry"]["active"] = "yes";
    // The text "yes" is not the boolean true, so the two measurement trackers are all that is
    // left. This make() also ends the facade behind a.
    EXPECT_EQ(make(config).providers().size(), 2u);
}

TEST_F(AnalyticsTest, IgnoreSilencesTheEndOfAPeriodOnEveryClient) {
    auto& a = make(both());
    bed.fixture.engine().inject(engine::SystemEvent{engine::SystemEventType::ApplicationStart});
    bed.frame();
    // Drops the Session hits and whatever the start event sent, so the checks below see the
    // suspends alone.
    sent();
    a.setIgnore(true);
    bed.fixture.engine().inject(engine::SystemEvent{engine::SystemEventType::ApplicationSuspend});
    bed.frame();
    EXPECT_TRUE(sent().empty());
    a.setIgnore(false);
    bed.fixture.engine().inject(engine::SystemEvent{engine::SystemEventType::ApplicationSuspend});
    bed.frame();
    // Two hits for two clients: lifting the ignore brings both back, and the suspend that was
    // silenced is not sent late.
    EXPECT_EQ(sent().size(), 2u);
}

// The log keeps the caller's arguments, not what went on the wire: a label left out stays null
// where a hit would carry the default. Calls for ga_app are logged although that tracker is not
// running and nothing was sent for them.
TEST_F(AnalyticsTest, TheCallLogHearsEveryCallAsItWasMade) {
    auto config = both();
    config.erase("ga_app");
    auto& a = make(config);
    EXPECT_TRUE(a.calls().empty()) << "the Session events are the facade's own";
    a.event("Scratch", "Completed");
    a.event("AdsHouse", "1x1", "pkg", "ga_crosspromo", 2);
    a.scene("Classes.Scenes.MenuScene");
    // JSON numbers compare by value, so 2.0 here matches a logged 2 as well.
    EXPECT_EQ(a.calls(), (std::vector<nlohmann::json>{
                             {{"call", "event"},
                              {"category", "Scratch"},
                              {"action", "Completed"},
                              {"label", nullptr},
                              {"tracker", "ga_app"},
                              {"value", nullptr}},
                             {{"call", "event"},
                              {"category", "AdsHouse"},
                              {"action", "1x1"},
                              {"label", "pkg"},
                              {"tracker", "ga_crosspromo"},
                              {"value", 2.0}},
                             {{"call", "scene"}, {"name", "Classes.Scenes.MenuScene"}, {"tracker", "ga_app"}},
                         }));
}

TEST_F(AnalyticsTest, AutomaticScreenViewsOnlyWhenInitIsAskedForThem) {
    // Left out and false must behave alike.
    for (const std::optional<bool> asked : {std::optional<bool>(), std::optional<bool>(false)}) {
        auto& a = make(both(), asked);
        (void)sent();
        EXPECT_FALSE(a.client("ga_app")->autoScreenViews());
        a.client("ga_app")->sceneEntered("", "Classes.Scenes.MenuScene");
        EXPECT_TRUE(sent().empty()) << "start-up passes no fourth argument";
    }
    auto& a = make(both(), true);
    (void)sent();
    auto* app = a.client("ga_app");
    // Stops the test here if the option did not arrive, since the hits expected below depend on
    // it.
    ASSERT_TRUE(app->autoScreenViews());
    EXPECT_TRUE(a.client("ga_crosspromo")->autoScreenViews());
    // An empty name falls back to the last part of the class path, "MenuScene"; a given one wins,
    // so the next call sends "Chooser" and not "ChooserScene".
    app->sceneEntered("", "Classes.Scenes.MenuScene");
    app->sceneEntered("Chooser", "Classes.Scenes.ChooserScene");
    app->overlayOpening("Classes.Popups.ParentGatePopup");
    // Entered while the overlay is open, this scene sends nothing and is not remembered: the end
    // of the overlay reports "Chooser" again. Entering it once more afterwards sends "GameScene",
    // so six calls make five hits.
    app->sceneEntered("", "Classes.Scenes.GameScene");
    app->overlayEnded();
    app->sceneEntered("", "Classes.Scenes.GameScene");
    EXPECT_EQ(sent(),
              (std::vector<std::string>{"UA-APP screenview ////MenuScene", "UA-APP screenview ////Chooser",
                                        "UA-APP screenview ////ParentGatePopup",
                                        "UA-APP screenview ////Chooser", "UA-APP screenview ////GameScene"}));
}

TEST_F(AnalyticsTest, OnlyClientsOfTheGaKindHearTheFacadeAndTimeAndSocialSendNothing) {
    auto& a = make(both());
    (void)sent();
    EXPECT_EQ(a.client("ga_app")->customType, "ga");
    EXPECT_EQ(a.client("ga_crosspromo")->customType, "ga");
    a.time(1200, "load", "menu", "x");
    a.social("net", "target", "like", nlohmann::json::object());
    a.time();
    EXPECT_TRUE(sent().empty());
    // The kind is looked up on the tracker an event names. These two calls name none, which means
    // ga_app, so they stop there and ga_crosspromo does not hear the event either.
    a.client("ga_app")->customType = "other";
    a.event("Scratch", "Completed");
    a.scene("Classes.Scenes.MenuScene");
    EXPECT_TRUE(sent().empty()) << "the named tracker's client is not one the facade sends through";
    a.event("CrossPromo", "PromoBait", nullptr, "ga_crosspromo");
    // Named for ga_crosspromo, the event passes the check on the kind and then goes to both
    // clients, the one of kind "other" included.
    EXPECT_EQ(sent(), (std::vector<std::string>{"UA-APP event CrossPromo/PromoBait/com.example.pkg//",
                                                "UA-PROMO event CrossPromo/PromoBait/com.example.pkg//"}));
}

}  // namespace
