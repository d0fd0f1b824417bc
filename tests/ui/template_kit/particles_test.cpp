// The reward configuration reader and the named parameter sets: sets sized by the screen,
// rewards filled from shared sets (a sub-particle's colour shows in every holder of its set),
// the random pick, the refusals, and the emitter entries; and the template's manager skeletons.
#include <set>
#include <stdexcept>
#include <string>

#include "engine/core/fatal.hpp"
#include "reward_fixture.hpp"
#include "support/fatal_stop.hpp"
#include "ui/template_kit/manager_stubs.hpp"

namespace {

using nlohmann::json;
using reward_test::RewardRig;

TEST(ParticleEffects, ElevenSetsSpreadOverTheScreenTheyWereMadeFor) {
    // The two sides differ, so a set that took the wrong one would show: 200 is half the height,
    // 300 half the width and 600 the full width.
    ui::ParticleEffects effects(600, 400);
    EXPECT_EQ(effects.sets().size(), 11u);
    struct Case {
        const char* set;
        const char* key;
        json value;
    } cases[] = {
        {"slide_right", "emissionRadius", 200},
        {"slide_right", "rotationStart", 270},
        {"slide_left", "emissionRadius", 200},
        {"slide_left", "rotationStart", 90},
        {"shoot_up", "emissionRadius", 300},
        {"confettiShootUp", "emissionRadius", 60},
        {"confetti", "emissionRadius", 600},
        {"drop", "emissionRadius", 300},
        {"balloon", "emissionRadius", 300},
        {"balloon", "imageWidth", 110},
        {"bubble", "emissionRadius", 300},
        {"bubble", "velocityChange", -2},
        {"shoot_right", "emissionRadius", 1},
        {"bubble_pop", "imageWidth", 40},
        {"pop", "weight", 0.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.set) + "." + c.key);
        // find answers null for an unknown set, so this has to hold before the result is followed
        // below.
        ASSERT_TRUE(effects.find(c.set));
        // nlohmann compares numbers by value, so an integer here matches the same value stored as
        // a floating-point number.
        EXPECT_EQ(effects.find(c.set)->at(c.key), c.value);
    }
    // Compares pointers, not contents. The rewards rely on this identity: a change made through
    // one holder is seen by the others.
    EXPECT_EQ(effects.find("pop"), effects.find("pop"));  // one shared table
    EXPECT_EQ(effects.find("sparkle"), nullptr);
}

// Two kinds of entry share the top level: events, which map reward names to rewards, and emitter
// entries with path, emitter and particle. The name stars is used in both, which keeps the two
// lookups apart. half lacks its particle, gone names a description that is not there, and plain
// asks for an unknown set while it has parameters of its own.
const json kParticleConfig = {
    {"win",
     {{"stars",
       {{"name", "stars"},
        {"param_set", "pop"},
        {"params", {{"lifeTime", 5}}},
        {"subparticle", {{"param_set", "bubble_pop"}, {"color", "#FF0000"}}},
        {"images", {"car.png", "boat.png"}}}},
      {"plain",
       {{"name", "plain"},
        {"param_set", "nosuch"},
        {"params", {{"lifeTime", 5}}},
        {"subparticle", {{"params", {{"lifeTime", 1}, {"colorStart", {0, 0, 1}}}}}}}},
      {"grey", {{"name", "grey"}, {"subparticle", {{"param_set", "bubble_pop"}}}}}}},
    {"empty", json::object()},
    {"stars", {{"path", "stars"}, {"emitter", "stars.json"}, {"particle", "star.png"}}},
    {"half", {{"path", "stars"}, {"emitter", "stars.json"}}},
    {"gone", {{"path", "stars"}, {"emitter", "gone.json"}, {"particle", "star.png"}}},
    {"broken", {{"path", "broken"}, {"emitter", "broken.json"}, {"particle", "star.png"}}},
};

// Reading a reward writes to the shared sets: a sub-particle's colour is stored as colorStart, and
// a missing colour erases that key. The order of the reads therefore decides what the holders of a
// set see.
TEST(Particles, RewardsTakeTheirSetsAndASubParticlesColourIsSharedWithTheSet) {
    RewardRig rig;
    rig.reader.init(kParticleConfig);
    auto stars = rig.reader.getReward("win", "stars");
    ASSERT_TRUE(stars);
    EXPECT_EQ(stars->name, "stars");
    // The set wins over the reward's own params, so the lifeTime of 5 from the configuration plays
    // no part here.
    EXPECT_EQ(stars->params, rig.effects.find("pop"));  // the set itself, not a copy
    EXPECT_EQ(stars->images, (std::vector<std::string>{"car.png", "boat.png"}));
    ASSERT_TRUE(stars->subparticle);
    EXPECT_EQ(stars->subparticle->params, rig.effects.find("bubble_pop"));
    // #FF0000 turns into the four fractions 1, 0, 0, 1. This has to be checked before grey is
    // read, because that read takes the key away again.
    EXPECT_EQ(stars->subparticle->params->at("colorStart"), json({1, 0, 0, 1}));
    // The message has no space between reward and the name, and the search text has to match it as
    // logged.
    EXPECT_EQ(rig.kit.linesWith("Get rewardstars for event win"), 1);

    // Another reward of the same sub-particle set, without a colour, takes it from both.
    auto grey = rig.reader.getReward("win", "grey");
    ASSERT_TRUE(grey && grey->subparticle);
    // Looks through stars, which was read earlier, to show that reading grey changed the table
    // that both hold.
    EXPECT_FALSE(stars->subparticle->params->contains("colorStart"));
    // Without a set and without params of its own a reward gets an empty object, not a null
    // pointer, so its params can still be followed.
    EXPECT_EQ(*grey->params, json::object());

    // A set that does not exist leaves the reward's own tables, and no colour removes theirs.
    auto plain = rig.reader.getReward("win", "plain");
    ASSERT_TRUE(plain && plain->subparticle);
    EXPECT_EQ(*plain->params, json({{"lifeTime", 5}}));
    // colorStart stood in the reward's own params and is gone as well, since the entry names no
    // colour.
    EXPECT_EQ(*plain->subparticle->params, json({{"lifeTime", 1}}));
    // The reader worked on a copy. Indexing a const json does not add missing keys, so each key
    // named here must exist.
    EXPECT_EQ(kParticleConfig["win"]["plain"]["subparticle"]["params"].size(),
              2u);  // the configuration keeps its own
}

// The name random is a request and not a reward. It needs an event with at least one reward, so it
// is refused for the unknown lose and for empty, in the same way as an unknown name.
TEST(Particles, RandomPicksAmongTheEventsRewardsAndUnknownNamesAreRefused) {
    RewardRig rig;
    rig.reader.init(kParticleConfig);
    std::set<std::string> picked;
    // Forty draws from three rewards, with a fixed seed in the fixture: the outcome is the same in
    // each run.
    for (int i = 0; i < 40; ++i) {
        auto r = rig.reader.getReward("win", "random");
        ASSERT_TRUE(r);
        picked.insert(r->name);
    }
    EXPECT_EQ(picked, (std::set<std::string>{"stars", "plain", "grey"}));

    struct Case {
        const char* event;
        const char* name;
    } refused[] = {{"lose", "stars"}, {"win", "nobody"}, {"lose", "random"}, {"empty", "random"}};
    for (const Case& c : refused) {
        SCOPED_TRACE(std::string(c.event) + "/" + c.name);
        EXPECT_FALSE(rig.reader.getReward(c.event, c.name));
        // The rig is shared by the cases, but each pair of event and name makes a different line,
        // so each count stays at one.
        EXPECT_EQ(rig.kit.linesWith(std::string("Couldn't find reward ") + c.name + " for event " + c.event),
                  1);
    }
}

TEST(Particles, EmitterEntriesNameTheirFilesAndADescriptionMakesARunningEmitter) {
    engine::FatalHandlerScope intercept([](const std::string& m) { throw testing_support::Stopped(m); });
    RewardRig rig;
    // A null configuration stops the app, which the handler above turns into Stopped.
    EXPECT_THROW(rig.reader.init(nullptr), testing_support::Stopped);
    // A list is a configuration, if one that names nothing.
    EXPECT_NO_THROW(rig.reader.init(json::array({1, 2})));
    EXPECT_FALSE(rig.reader.getEmitterAndParticle("stars"));
    EXPECT_FALSE(rig.reader.getReward("win", "stars"));
    rig.reader.init(kParticleConfig);
    // Each path is built from lib/particles/, the entry's path, a slash and the file name: stars
    // with stars.json gives lib/particles/stars/stars.json.
    EXPECT_EQ(rig.reader.getEmitterAndParticle("stars"),
              (std::pair<std::string, std::string>{"lib/particles/stars/stars.json",
                                                   "lib/particles/stars/star.png"}));
    // One missing key is enough for an empty result, so that no half-built path gets out.
    EXPECT_FALSE(rig.reader.getEmitterAndParticle("half"));

    // stars.json: 40 particles a second for ever, naming a texture the entry replaces.
    engine::Group* made = rig.reader.newEmitter("stars");
    ASSERT_TRUE(made);
    // The new group is already on the stage; the caller does not have to insert it.
    EXPECT_EQ(made->parent(), &rig.eng().display().stage());
    rig.advance(500);
    // 40 a second for half a second is 20. The tolerance of 2 leaves room for where the frames
    // fall.
    EXPECT_NEAR(static_cast<double>(made->numChildren()), 20, 2);
    ASSERT_GT(made->numChildren(), 0u);
    auto* star = dynamic_cast<engine::ImageObject*>(made->child(0));
    ASSERT_TRUE(star);
    // The texture named inside the description is overridden by the particle file of the entry.
    EXPECT_EQ(star->imagePath, "lib/particles/stars/star.png");

    struct Refused {
        const char* name;
        const char* line;
    } refused[] = {
        {"half", "no emitter entry with path, emitter and particle named half"},
        {"win", "no emitter entry with path, emitter and particle named win"},  // an event
        {"gone", "newEmitter: no emitter description lib/particles/stars/gone.json"},
        {"broken", "broken.json: "},
    };
    // The reader's own lines and the engine's (the storage's): one in all, saying why.
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        // Remembers how long both logs are, so that only the lines of this one call are gathered
        // below.
        const size_t own = rig.kit.lines.size(), engine = rig.kit.fx.logLines().size();
        EXPECT_EQ(rig.reader.newEmitter(r.name), nullptr);
        std::vector<std::string> added(rig.kit.lines.begin() + static_cast<std::ptrdiff_t>(own),
                                       rig.kit.lines.end());
        for (size_t i = engine; i < rig.kit.fx.logLines().size(); ++i)
            added.push_back(rig.kit.fx.logLines()[i].message);
        // More than one line would mean that the reader and the storage both reported the same
        // failure; none would mean that it went by in silence. The check also guards the access to
        // the first element.
        ASSERT_EQ(added.size(), 1u);
        EXPECT_NE(added[0].find(r.line), std::string::npos) << added[0];
    }
}

// The template's manager layer is skeletons; only the analytics manager keeps anything.
TEST(ManagerStubs, OnlyTheAnalyticsManagerKeepsItsConfiguration) {
    ui::scripts::AnalyticsManager analytics(nlohmann::json{{"trackingId", "UA-1"}});
    EXPECT_EQ(analytics.config, nlohmann::json({{"trackingId", "UA-1"}}));
    // Unlike the reward reader, this init takes null as a configuration and stores it.
    analytics.init(nullptr);
    EXPECT_TRUE(analytics.config.is_null());
    // These only have to be constructible without arguments. The attribute keeps the compiler
    // quiet about objects that are never used.
    [[maybe_unused]] ui::scripts::AdsManager ads;
    [[maybe_unused]] ui::scripts::CrossPromoManager promo;
    [[maybe_unused]] ui::scripts::LogManager log;
    [[maybe_unused]] ui::scripts::ParticleManager particles;
    [[maybe_unused]] ui::scripts::PersistanceManager persistance;
    [[maybe_unused]] ui::scripts::SoundManager sound;
}

}  // namespace
