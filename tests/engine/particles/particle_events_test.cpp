// What the kit tells its listeners and when: touches on particles, deaths with their place and
// type, clean-up without a word, listeners that change the kit while it calls them, and
// nothing left behind after many rounds.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/display_tree.hpp"
#include "engine/display/rect_object.hpp"
#include "particle_fixture.hpp"

namespace {

using engine::ParticleDeath;
using engine::ParticleTouch;
using engine::TouchPhase;
using nlohmann::json;
using particle_test::restingTable;

// The tests run a particle kit frame by frame on a headless engine and compare what its listeners
// hear with what is still alive or on the stage. A touch is handed out early in a frame, a
// listener may answer it with a kill, and the update later in that frame removes the particle and
// tells the emitter's death listener. Single scenarios use the fixture's kit and gather deaths in
// a shared list. Tables of cases build a new engine, random source and kit for each row, so
// clocks, names and counts start over.
class ParticleEventsTest : public particle_test::ParticleFixture {
  protected:
    // Sets the listener on an emitter by name, so the tests call it once that emitter exists, and
    // again after a clean-up has removed it.
    void recordDeaths(const std::string& emitter = "e") {
        kit.setEmitterDeathListener(emitter, [this](const ParticleDeath& d) { deaths.push_back(d); });
    }
    std::vector<ParticleDeath> deaths;
};

TEST_F(ParticleEventsTest, ATouchThatBeginsOnAParticleOrSlidesOntoItReachesTheTypeAndGoesOnBelow) {
    std::vector<std::string> below;
    auto* under = display().newRect(nullptr, {.x = 240, .y = 160, .width = 200, .height = 200});
    under->addTouchListener([&](const engine::TouchEvent& e) {
        below.push_back(engine::toString(e.phase));
        return true;
    });
    emitFrom(restingTable(), {.x = 240, .y = 160});
    std::vector<std::string> heard;
    // Copied out of the event so that the id can be compared with the live particle after the
    // listener has returned.
    engine::ParticleId touched;
    kit.setParticleTypeTouchListener("p", [&](const ParticleTouch& t) {
        heard.push_back(t.typeName + ":" + engine::toString(t.event.phase));
        touched = t.particle;
    });

    fx.touch(TouchPhase::Began, 242, 158);
    fx.touch(TouchPhase::Ended, 242, 158);
    EXPECT_EQ(heard, (std::vector<std::string>{"p:began", "p:ended"}));
    EXPECT_EQ(touched, kit.liveParticles().at(0));

    heard.clear();
    // Touch 2 starts 60 units left of the centre, beyond the particle's half width of 10 but
    // inside the rectangle's 100. The type then hears a move with no began before it.
    fx.touch(TouchPhase::Began, 180, 160, 2);  // beside it, then sliding onto it
    fx.touch(TouchPhase::Moved, 238, 162, 2);
    EXPECT_EQ(heard, (std::vector<std::string>{"p:moved"}));
    EXPECT_EQ(below, (std::vector<std::string>{"began", "ended", "began", "moved"}));
}

// A listener held by someone else: heard while its ticket is, gone with it or when replaced, and
// then the touch is not taken.
TEST_F(ParticleEventsTest, AListenerOnATicketIsHeardWhileTheTicketIsHeld) {
    std::vector<std::string> below;
    auto* under = display().newRect(nullptr, {.x = 240, .y = 160, .width = 200, .height = 200});
    under->addTouchListener([&](const engine::TouchEvent& e) {
        below.push_back(engine::toString(e.phase));
        return true;
    });
    emitFrom(restingTable(), {.x = 240, .y = 160});
    std::vector<std::string> heard;
    // The name is captured by copy, because the parameter refers to a temporary string that is
    // gone soon after listen returns, before a touch arrives.
    auto listen = [&](const std::string& who) {
        return kit.listenToParticleType(
            "p",
            [&heard, who](const ParticleTouch& t) {
                heard.push_back(who + ":" + engine::toString(t.event.phase));
            },
            true);
    };
    // The ticket has to stay in a variable, since dropping it would end the listening.
    engine::Subscription first = listen("first");
    fx.touch(TouchPhase::Began, 242, 158, 1);
    engine::Subscription second = listen("second");  // replaces the first
    fx.touch(TouchPhase::Began, 242, 158, 2);
    EXPECT_FALSE(first.active());
    // With no listener left on the type, the third touch is not taken and becomes the one touch
    // the rectangle hears.
    second.reset();
    fx.touch(TouchPhase::Began, 242, 158, 3);
    EXPECT_EQ(heard, (std::vector<std::string>{"first:began", "second:began"}));
    EXPECT_EQ(below, (std::vector<std::string>{"began"}));  // taken while a listener held it
    EXPECT_FALSE(kit.listenToParticleType("nothing", [](const ParticleTouch&) {}).active());
}

TEST_F(ParticleEventsTest, ADeathTellsItsEmitterTheTypeAndTheContentPointOfTheCentre) {
    struct DeathCase {
        const char* what;
        // An empty brace makes a null json here, and restingTable merges extras only if they are
        // an object, so such a row keeps the plain resting table.
        json params;
        double groupX, groupY;
        // Empty in the rows where the particle dies by itself. Calling an empty std::function
        // throws, hence the check before the call.
        std::function<void(engine::ParticleKit&)> act;  // at 100 ms
        double diesBy;                                  // ms
        // The group's offset counts: an emitter at (240, 160) in a group at (-100, 50) gives (140,
        // 210).
        double x, y;                                    // expected content point
    };
    // At 300 units a second a particle rises 10 a frame, so its centre reaches 0 in frame 16 and
    // -10 in frame 17, at about 567 ms of the 600 allowed. Fading by 5 a second uses up full
    // opacity in 200 ms, within the 300 allowed.
    const std::vector<DeathCase> cases = {
        {"killed",
         {},
         0,
         0,
         [](engine::ParticleKit& k) { k.killParticle(k.liveParticles().at(0)); },
         140,
         240,
         160},
        {"killed, in a moved group",
         {},
         -100,
         50,
         [](engine::ParticleKit& k) { k.killParticle(k.liveParticles().at(0)); },
         140,
         140,
         210},
        {"end of life", {{"lifeTime", 500}}, 0, 0, nullptr, 500, 240, 160},
        {"left the screen",
         {{"velocityStart", 300}, {"killOutsideScreen", true}},
         0,
         0,
         nullptr,
         600,
         240,
         -10},
        {"faded out", {{"fadeOutSpeed", -5}}, 0, 0, nullptr, 300, 240, 160},
    };
    for (const DeathCase& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::NullEngineFixture fx2;
        engine::Rng rng2{7};
        // Declared after the engine and the random source it is built from, so it is destroyed
        // before them.
        engine::ParticleKit kit2{fx2.engine(), rng2};
        engine::Group* group = fx2.engine().display().newGroup();
        group->x = c.groupX;
        group->y = c.groupY;
        std::vector<ParticleDeath> heard;
        ASSERT_TRUE(kit2.createEmitter("e", group, {.x = 240, .y = 160}));
        kit2.setEmitterDeathListener("e", [&](const ParticleDeath& d) { heard.push_back(d); });
        ASSERT_TRUE(kit2.createParticleType("spark", restingTable(c.params)));
        ASSERT_TRUE(kit2.attachParticleType("e", "spark", 1, 1, 0));
        kit2.startAutoUpdate();
        kit2.startEmitter("e");
        fx2.frame();
        fx2.advance(100);
        if (c.act) c.act(kit2);
        EXPECT_TRUE(heard.empty());  // a kill waits for the next update
        // After a kill at 100 ms the remaining 40 ms span a whole frame of 33.3 ms, enough for the
        // update that carries the kill out and reports it.
        fx2.advance(c.diesBy - 100);
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].typeName, "spark");
        EXPECT_NEAR(heard[0].position.x, c.x, 1e-6);
        EXPECT_NEAR(heard[0].position.y, c.y, 1e-6);
        EXPECT_EQ(kit2.liveParticleCount(), 0u);
        // The image sat in the emitter's group, so a leftover would show up there.
        EXPECT_EQ(group->numChildren(), 0u);
    }
}

// A kill from inside a touch callback waits for the update, yet it silences the particle at once:
// the move queued behind the began is not heard, and the death still comes in the same frame.
TEST_F(ParticleEventsTest, ATouchedParticleKilledByItsListenerDiesOnceAndHearsNoMore) {
    std::vector<std::string> below;
    emitFrom(restingTable(), {.x = 240, .y = 160});
    recordDeaths();
    int touches = 0;
    kit.setParticleTypeTouchListener("p", [&](const ParticleTouch& t) {
        ++touches;
        kit.killParticle(t.particle);
    });
    // Two phases in one frame: the second comes after the kill, before the update.
    eng().inject(engine::TouchInput{TouchPhase::Began, 240, 160, 1, true});
    eng().inject(engine::TouchInput{TouchPhase::Moved, 241, 160, 1, true});
    fx.frame();
    EXPECT_EQ(touches, 1);
    ASSERT_EQ(deaths.size(), 1u);
    EXPECT_EQ(deaths[0].typeName, "p");
    fx.touch(TouchPhase::Moved, 240, 160);
    fx.advance(100);
    EXPECT_EQ(touches, 1);
    EXPECT_EQ(deaths.size(), 1u);
}

TEST_F(ParticleEventsTest, ATypeSetToTakeTouchesStopsThemAtItsLiveParticles) {
    int below = 0;
    auto* under = display().newRect(nullptr, {.x = 240, .y = 160, .width = 200, .height = 200});
    // Counts the touch, then returns the right side of the comma, which is true.
    under->addTouchListener([&](const engine::TouchEvent&) { return ++below, true; });
    emitFrom(restingTable(), {.x = 240, .y = 160});
    int heard = 0;
    // The final true makes the type take its touches, so the rectangle hears nothing while the
    // particle lives.
    kit.setParticleTypeTouchListener(
        "p",
        [&](const ParticleTouch& t) {
            ++heard;
            kit.killParticle(t.particle);
        },
        true);
    fx.touch(TouchPhase::Began, 240, 160);
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(below, 0);
    // Killed: the next touch, before the update removes it, goes on below.
    eng().inject(engine::TouchInput{TouchPhase::Began, 240, 160, 2, true});
    eng().inject(engine::TouchInput{TouchPhase::Began, 240, 160, 3, true});
    fx.frame();
    EXPECT_EQ(heard, 1);
    EXPECT_GE(below, 1);
}

TEST_F(ParticleEventsTest, RemovingAnEmitterTakesItsParticlesWithoutCallbacksAndFreesTheName) {
    emitFrom(restingTable(), {.x = 240, .y = 160});
    recordDeaths();
    // This emitter is visible, which adds a marker to the display, and it shares type p with
    // emitter e. Removing it has to leave the other emitter's particle alone.
    ASSERT_TRUE(kit.createEmitter("other", nullptr, {.x = 100, .y = 100, .visible = true}));
    ASSERT_TRUE(kit.attachParticleType("other", "p", 1, 1, 0));
    ASSERT_TRUE(kit.startEmitter("other"));
    fx.frame();
    ASSERT_EQ(kit.liveParticles().size(), 2u);
    // Counted while both particles and the marker exist, as the base for the difference of two
    // below.
    const size_t objects = display().liveCount();

    ASSERT_TRUE(kit.removeEmitter("other"));
    fx.advance(100);
    EXPECT_EQ(kit.liveParticles().size(), 1u);
    EXPECT_EQ(display().liveCount(), objects - 2);  // its particle and its marker
    EXPECT_TRUE(deaths.empty());
    EXPECT_FALSE(kit.hasEmitter("other"));
    EXPECT_TRUE(kit.createEmitter("other", nullptr, {}));
    EXPECT_FALSE(kit.removeEmitter("nobody"));
}

TEST_F(ParticleEventsTest, CleanUpRemovesEverythingWithoutCallbacksAndStopsUpdating) {
    size_t objectsBefore = display().liveCount();
    ASSERT_TRUE(kit.createEmitter("e", nullptr, {.x = 240, .y = 160, .visible = true}));
    ASSERT_TRUE(kit.createParticleType("p", restingTable()));
    ASSERT_TRUE(kit.attachParticleType("e", "p", 30, 1000, 0));
    recordDeaths();
    kit.startAutoUpdate();
    kit.startEmitter("e");
    fx.advance(200);
    // At 30 a second a particle is due every 33.3 ms, from 0 up to and including 200 ms, which
    // makes seven.
    ASSERT_EQ(kit.liveParticleCount(), 7u);
    EXPECT_EQ(countOnStage("e"), 1u);  // the visible emitter's marker
    auto stale = kit.liveParticles();

    kit.cleanUp();
    // The extra frame gives a late death callback the chance to show.
    fx.frame();
    EXPECT_TRUE(deaths.empty());
    EXPECT_EQ(kit.liveParticleCount(), 0u);
    EXPECT_EQ(kit.emitterCount(), 0u);
    EXPECT_EQ(kit.typeCount(), 0u);
    EXPECT_FALSE(kit.autoUpdating());
    EXPECT_EQ(display().liveCount(), objectsBefore);

    // Old ids never name a particle of the next round.
    ASSERT_TRUE(kit.createEmitter("e", nullptr, {.x = 240, .y = 160}));
    ASSERT_TRUE(kit.createParticleType("p", restingTable()));
    ASSERT_TRUE(kit.attachParticleType("e", "p", 30, 1000, 0));
    // The first listener's emitter is gone, so without this call the empty list at the end would
    // prove nothing.
    recordDeaths();
    kit.startAutoUpdate();
    kit.startEmitter("e");
    fx.advance(200);
    // This round also has seven particles. An id shared between rounds would find an image here,
    // and its kill would lower the count.
    for (auto id : stale) {
        EXPECT_EQ(kit.particleImage(id), nullptr);
        kit.killParticle(id);
    }
    fx.frame();
    EXPECT_TRUE(deaths.empty());
    EXPECT_EQ(kit.liveParticleCount(), 7u);
}

// Listeners that change the kit while it calls them: each row acts from inside the first of
// three deaths in one update, with one long-lived particle beside them.
TEST_F(ParticleEventsTest, DeathListenersMayChangeTheKitWhileItCallsThem) {
    struct ReentryCase {
        const char* what;
        // `same` is the listener that counts the deaths.
        std::function<void(engine::ParticleKit&, const engine::ParticleDeathFn& same)> onFirstDeath;
        size_t deathsHeard;
        size_t liveAfter;  // a frame later
    };
    // Killing the survivor takes index 0, which is the long-lived particle because the three dying
    // ones leave the live list before the first death is told; its own death is the fourth. An
    // update at 1e9 ms would end even a life of 100000 ms, so the survivor shows that the nested
    // call did nothing.
    const std::vector<ReentryCase> cases = {
        {"nothing", [](engine::ParticleKit&, auto&) {}, 3, 1},
        {"clean up: the other two deaths are dropped", [](engine::ParticleKit& k, auto&) { k.cleanUp(); }, 1,
         0},
        {"start a burst where it died",
         [](engine::ParticleKit& k, auto&) {
             k.setEmitterPosition("b", 100, 100);
             k.startEmitter("b");
         },
         3, 2},
        {"kill the survivor", [](engine::ParticleKit& k, auto&) { k.killParticle(k.liveParticles().at(0)); },
         4, 0},
        {"drop the listener", [](engine::ParticleKit& k, auto&) { k.setEmitterDeathListener("e", nullptr); },
         1, 1},
        {"update again, far later: ignored", [](engine::ParticleKit& k, auto&) { k.update(1e9); }, 3, 1},
        {"clean up and build anew: the old deaths are not told to the new emitter",
         [](engine::ParticleKit& k, const engine::ParticleDeathFn& same) {
             // The new emitter has the old one's name and listener, so an old death looked up by
             // name would be counted here. The new type short keeps the resting life of 100000 ms,
             // which is why one particle is alive afterwards.
             k.cleanUp();
             k.createEmitter("e", nullptr, {.x = 10, .y = 10});
             k.setEmitterDeathListener("e", same);
             k.createParticleType("short", restingTable());
             k.attachParticleType("e", "short", 1, 1, 0);
             k.startAutoUpdate();
             k.startEmitter("e");
         },
         1, 1},
    };
    for (const ReentryCase& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::NullEngineFixture fx2;
        engine::Rng rng2{7};
        engine::ParticleKit kit2{fx2.engine(), rng2};
        ASSERT_TRUE(kit2.createEmitter("e", nullptr, {.x = 240, .y = 160}));
        ASSERT_TRUE(kit2.createEmitter("b", nullptr, {.x = 240, .y = 160}));
        ASSERT_TRUE(kit2.createParticleType("short", restingTable({{"lifeTime", 300}})));
        ASSERT_TRUE(kit2.createParticleType("long", restingTable()));
        ASSERT_TRUE(kit2.createParticleType("burst", restingTable()));
        // Three attachments of one type emit one particle each in the same frame, so their lives
        // of 300 ms end in the same update.
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(kit2.attachParticleType("e", "short", 1, 1, 0));
        ASSERT_TRUE(kit2.attachParticleType("e", "long", 1, 1, 0));
        ASSERT_TRUE(kit2.attachParticleType("b", "burst", 1, 1, 0));
        size_t heard = 0;
        // The function refers to itself so that a row can set it again, which works because it is
        // first called after it has been built. The count goes up before the action runs, so a
        // callback reached from inside the action cannot start it again.
        engine::ParticleDeathFn count = [&](const ParticleDeath&) {
            if (heard++ == 0) c.onFirstDeath(kit2, count);
        };
        kit2.setEmitterDeathListener("e", count);
        kit2.startAutoUpdate();
        kit2.startEmitter("e");
        fx2.frame();
        ASSERT_EQ(kit2.liveParticleCount(), 4u);
        fx2.advance(310);
        // One more frame for what the action set going, such as the burst's particle or the
        // survivor's death.
        fx2.advance(fx2.engine().frameMs());
        EXPECT_EQ(heard, c.deathsHeard);
        EXPECT_EQ(kit2.liveParticleCount(), c.liveAfter);
    }
}

TEST_F(ParticleEventsTest, ATouchListenerMayCleanEverythingUp) {
    emitFrom(restingTable(), {.x = 240, .y = 160});
    recordDeaths();
    int touches = 0;
    kit.setParticleTypeTouchListener("p", [&](const ParticleTouch& t) {
        ++touches;
        EXPECT_EQ(t.typeName, "p");
        // This removes the type whose listener is running, so the callback and its event have to
        // stay usable until it returns.
        kit.cleanUp();
        EXPECT_EQ(t.typeName, "p");  // the event's copy outlives the type
    });
    fx.touch(TouchPhase::Began, 240, 160);
    fx.touch(TouchPhase::Moved, 241, 160);
    fx.advance(100);
    EXPECT_EQ(touches, 1);
    EXPECT_TRUE(deaths.empty());
    EXPECT_EQ(kit.liveParticleCount(), 0u);
    EXPECT_EQ(countOnStage("p"), 0u);
}

TEST_F(ParticleEventsTest, ParticlesWhoseGroupLeftTheStageAreForgottenWithoutAWord) {
    engine::Group* group = display().newGroup();
    ASSERT_TRUE(kit.createEmitter("e", group, {.x = 240, .y = 160}));
    ASSERT_TRUE(kit.createParticleType("p", restingTable()));
    // A window of 5000 ms is still open when the group leaves, so particles go on falling due.
    ASSERT_TRUE(kit.attachParticleType("e", "p", 30, 5000, 0));
    recordDeaths();
    kit.startAutoUpdate();
    kit.startEmitter("e");
    fx.advance(100);
    ASSERT_GT(kit.liveParticleCount(), 0u);
    group->removeSelf();
    // Some 15 frames pass without the group, yet one warning is expected: it is logged once, not
    // in each frame.
    fx.advance(500);
    EXPECT_TRUE(deaths.empty());
    EXPECT_EQ(kit.liveParticleCount(), 0u);
    size_t warnings = 0;
    for (const auto& line : fx.logLines())
        if (line.channel == "particles" &&
            line.message == "emitter e emits nothing: its group has left the stage")
            ++warnings;
    EXPECT_EQ(warnings, 1u);
}

// Builds, bursts and clean-ups, as the game does at every restart: nothing grows.
TEST_F(ParticleEventsTest, ManyRoundsOfStartAndCleanUpLeaveNothingBehind) {
    size_t objects = 0, textures = 0, rewardDeaths = 0;
    for (int round = 0; round < 200; ++round) {
        // Even rounds show a marker and odd ones do not, so a marker left behind would make the
        // object counts differ.
        ASSERT_TRUE(kit.createEmitter("e", nullptr, {.x = 240, .y = 320, .visible = round % 2 == 0}));
        ASSERT_TRUE(kit.createEmitter("b", nullptr, {.x = 240, .y = 160}));
        ASSERT_TRUE(kit.createParticleType("reward", restingTable({{"velocityStart", 50}})));
        ASSERT_TRUE(kit.createParticleType(
            "sub", restingTable({{"imagePath", "Resource/Images/Extra/brush.png"}, {"lifeTime", 100}})));
        ASSERT_TRUE(kit.attachParticleType("e", "reward", 30, 200, 0));
        ASSERT_TRUE(kit.attachParticleType("b", "sub", 100, 100, 0));
        kit.setEmitterDeathListener("e", [&](const ParticleDeath& d) {
            ++rewardDeaths;
            kit.setEmitterPosition("b", d.position.x, d.position.y);
            kit.startEmitter("b");
        });
        kit.setParticleTypeTouchListener("reward",
                                         [this](const ParticleTouch& t) { kit.killParticle(t.particle); });
        kit.startAutoUpdate();
        kit.startEmitter("e");
        // Five rewards are born by 150 ms, at about 0, 33, 67, 100 and 133. At 50 units a second
        // the oldest has risen less than 10 by the touch, so y = 315 still lies on the 20-unit
        // image of each.
        fx.advance(150);
        fx.touch(TouchPhase::Began, 240, 315);
        fx.advance(100);
        kit.cleanUp();
        fx.frame();
        // The base is taken after the first clean-up, because the images loaded in that round stay
        // in the store.
        if (round == 0) {
            objects = display().liveCount();
            textures = display().images().size();
        }
        ASSERT_EQ(display().liveCount(), objects) << "round " << round;
        ASSERT_EQ(display().images().size(), textures) << "round " << round;
    }
    EXPECT_EQ(textures, 2u);            // one per file, however many particles showed it
    EXPECT_EQ(rewardDeaths, 200u * 5);  // the touch pops all five rewards under it, each bursts
}

TEST_F(ParticleEventsTest, TheKitMayOutliveTheEngine) {
    // Held by pointer so that the engine can be destroyed while the kit is still in scope. The
    // kit's own destructor then runs without an engine too.
    auto fx2 = std::make_unique<testing_support::NullEngineFixture>();
    engine::Rng rng2{7};
    engine::ParticleKit kit2{fx2->engine(), rng2};
    ASSERT_TRUE(kit2.createEmitter("e", nullptr, {.x = 240, .y = 160}));
    ASSERT_TRUE(kit2.createParticleType("p", restingTable()));
    ASSERT_TRUE(kit2.attachParticleType("e", "p", 30, 1000, 0));
    kit2.startAutoUpdate();
    kit2.startEmitter("e");
    fx2->advance(100);
    fx2.reset();
    EXPECT_FALSE(kit2.autoUpdating());
    EXPECT_TRUE(kit2.removeEmitter("e"));  // its particles' images went with the engine
}

}  // namespace
