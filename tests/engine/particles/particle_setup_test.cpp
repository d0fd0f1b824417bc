// Setting the kit up: parameter tables as they are read (every name reaches its field, bad
// values take defaults with one line), types changed after creation, emitter markers, and the
// calls the kit refuses.
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/display/display_tree.hpp"
#include "engine/display/image_object.hpp"
#include "particle_fixture.hpp"

namespace {

using engine::ParticleParams;
using nlohmann::json;
using particle_test::restingTable;

// The number fields are compared as one list, so a value that landed in the wrong place shows up
// beside its neighbours; the flag, the two mode numbers and the colour are checked on their own
// below.
TEST(ParticleParamsTest, EveryParameterNameReachesItsField) {
    // Distinct values, so a name read into the wrong field shows.
    const json table = {{"imagePath", "a.png"},
                        {"imageWidth", 1},
                        {"imageHeight", 2},
                        {"lifeTime", 3},
                        {"velocityStart", 4},
                        {"velocityVariation", 5},
                        {"velocityChange", -6},
                        {"directionVariation", 7},
                        {"weight", 8},
                        {"rotationVariation", 9},
                        {"rotationChange", 10},
                        {"alphaStart", 11},
                        {"alphaVariation", 12},
                        {"fadeInSpeed", 13},
                        {"fadeOutDelay", 14},
                        {"fadeOutSpeed", -15},
                        {"scaleStart", 16},
                        {"scaleVariation", 17},
                        {"scaleInSpeed", 18},
                        {"scaleMax", 19},
                        {"killOutsideScreen", false},
                        {"emissionShape", 1},
                        {"emissionRadius", 20},
                        {"randomMotionMode", 2},
                        {"colorStart", {0.25, 0.5, 0.75}},
                        {"rotationStart", -21}};
    // The hook counts lines from any channel at any level, so the zero expected after parsing
    // means that none of these names or values drew a complaint.
    engine::Log log;
    int lines = 0;
    log.setHook([&](engine::LogLevel, std::string_view, std::string_view) { ++lines; });
    ParticleParams p = engine::particleParamsFrom(table, log, "t");
    EXPECT_EQ(lines, 0);
    EXPECT_EQ(p.imagePath, "a.png");
    // The order here has to match the expected list below, not the order of the table:
    // emissionRadius and rotationStart stand last, so 20 and -21 close the list. A new number
    // field needs an entry at the same place in both.
    const std::vector<double> got = {
        p.imageWidth,     p.imageHeight,        p.lifeTime,     p.velocityStart,     p.velocityVariation,
        p.velocityChange, p.directionVariation, p.weight,       p.rotationVariation, p.rotationChange,
        p.alphaStart,     p.alphaVariation,     p.fadeInSpeed,  p.fadeOutDelay,      p.fadeOutSpeed,
        p.scaleStart,     p.scaleVariation,     p.scaleInSpeed, p.scaleMax,          p.emissionRadius,
        p.rotationStart};
    EXPECT_EQ(got, (std::vector<double>{1,  2,  3,  4,   5,  -6, 7,  8,  9,  10, 11,
                                        12, 13, 14, -15, 16, 17, 18, 19, 20, -21}));
    // False is given in the table because the default is true, as the null case of the next test
    // shows; a name that was not read would leave true here.
    EXPECT_FALSE(p.killOutsideScreen);
    EXPECT_EQ(p.emissionShape, 1);
    EXPECT_EQ(p.randomMotionMode, 2);
    // Three components are enough for a colour, and alpha comes out as 1. The quarters and halves
    // are exact in binary, so plain equality works on the floats.
    EXPECT_EQ(p.colorStart, (engine::Color{0.25f, 0.5f, 0.75f, 1}));
}

// Each case pairs a table with the exact log lines it must cause, in order, and a check on the
// resulting parameters. An empty list of lines is a claim too: the input must be taken in silence.
TEST(ParticleParamsTest, BadValuesTakeTheDefaultWithOneLineAndUnknownNamesAreIgnored) {
    struct Case {
        json table;
        std::vector<std::string> lines;
        std::function<bool(const ParticleParams&)> holds;
    };
    // A default-built object is the reference for "the default", so most cases need not repeat the
    // numbers. Some of the lambdas below hold it by reference, so it has to be declared before
    // them and outlive them.
    const ParticleParams d;
    // Points that are easy to miss: a bad imageWidth leaves the good imageHeight in the same table
    // in force; the number 0 is not accepted as a flag; an array in place of a table costs one
    // line, while null counts as no table at all and gives the defaults without a line.
    const std::vector<Case> cases = {
        {{{"lifeTime", "long"}},
         {"particle type t: bad value for lifeTime (\"long\"), using the default"},
         [&](const ParticleParams& p) { return p.lifeTime == d.lifeTime; }},
        {{{"imageWidth", -5}, {"imageHeight", 8}},
         {"particle type t: bad value for imageWidth (-5), using the default"},
         [](const ParticleParams& p) { return p.imageWidth == 0 && p.imageHeight == 8; }},
        {{{"colorStart", {1, 0.5}}},
         {"particle type t: bad value for colorStart ([1,0.5]), using the default"},
         [&](const ParticleParams& p) { return p.colorStart == d.colorStart; }},
        {{{"colorStart", {2, -1, 0.5}}},
         {},
         [](const ParticleParams& p) {
             // Components out of range are clamped to 0..1 and not refused: 2 becomes 1, -1
             // becomes 0, 0.5 stays, and nothing is logged. Only a wrong shape, such as two
             // components, falls back to the default.
             return p.colorStart == engine::Color{1, 0, 0.5f, 1};
         }},
        {{{"emissionShape", 1e10}, {"randomMotionMode", -1e300}},
         {"particle type t: bad value for emissionShape (10000000000.0), using the default",
          "particle type t: bad value for randomMotionMode (-1e+300), using the default"},
         [&](const ParticleParams& p) {
             // Both values are valid numbers but far outside what a 32-bit int holds (about 2.1e9
             // either way), so they must be refused before any conversion. Two bad fields give two
             // lines.
             return p.emissionShape == d.emissionShape && p.randomMotionMode == d.randomMotionMode;
         }},
        {{{"killOutsideScreen", 0}},
         {"particle type t: bad value for killOutsideScreen (0), using the default"},
         [](const ParticleParams& p) { return p.killOutsideScreen; }},
        {{{"TouchListener", "MainParticleTouchListener"}, {"velocityStart", 3}},
         {},
         [](const ParticleParams& p) { return p.velocityStart == 3; }},
        {json::array({1, 2}),
         {"particle type t: parameters are not a table, using defaults"},
         [&](const ParticleParams& p) { return p.lifeTime == d.lifeTime && p.scaleStart == 1; }},
        {nullptr, {}, [&](const ParticleParams& p) { return p.alphaStart == 1 && p.killOutsideScreen; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table.dump());
        // A new log and a new list for each case keep lines of one table from being counted
        // against the next.
        engine::Log log;
        std::vector<std::string> lines;
        log.setHook([&](engine::LogLevel, std::string_view channel, std::string_view message) {
            EXPECT_EQ(channel, "particles");
            lines.emplace_back(message);
        });
        // Parsing happens inside this expectation and fills the list through the hook, so it has
        // to come before the comparison of lines.
        EXPECT_TRUE(c.holds(engine::particleParamsFrom(c.table, log, "t")));
        EXPECT_EQ(lines, c.lines);
    }
}

class ParticleSetupTest : public particle_test::ParticleFixture {
  protected:
    // Keeps the logged order and drops other channels, so comparing the whole result checks
    // wording, order and number of the kit's lines at once, unaffected by what other parts of the
    // engine log.
    std::vector<std::string> particleLines() {
        std::vector<std::string> out;
        for (const auto& l : fx.logLines())
            if (l.channel == "particles") out.push_back(l.message);
        return out;
    }
};

// One particle is emitted before the type changes and one after, by starting the emitter again and
// running a frame. The older one must keep its red fill and first image, which shows that a change
// to the type does not reach back to live particles.
TEST_F(ParticleSetupTest, AChangedTypeShowsInLaterParticlesOnly) {
    emitFrom(restingTable({{"colorStart", {1, 0, 0}}}), {.x = 240, .y = 160});
    ASSERT_TRUE(kit.setParticleTypeProperty("p", "colorStart", json{0, 0.5, 1}));
    ASSERT_TRUE(kit.setParticleTypeProperty("p", "imagePath", "Resource/Images/Extra/brush.png"));
    // Three refusals: a wrong kind of value, an unknown parameter and an unknown type. An unknown
    // name is an error here, whereas a whole table with unknown names is read without a word.
    EXPECT_FALSE(kit.setParticleTypeProperty("p", "colorStart", "blue"));
    EXPECT_FALSE(kit.setParticleTypeProperty("p", "colour", json{0, 0, 0}));
    EXPECT_FALSE(kit.setParticleTypeProperty("q", "weight", 1));
    kit.startEmitter("e");
    fx.frame();

    auto ids = kit.liveParticles();
    ASSERT_EQ(ids.size(), 2u);
    const engine::ImageObject* first = kit.particleImage(ids[0]);
    const engine::ImageObject* second = kit.particleImage(ids[1]);
    EXPECT_EQ(first->fill, (engine::Color{1, 0, 0, 1}));
    EXPECT_EQ(first->imagePath, particle_test::kImage);
    EXPECT_EQ(second->fill, (engine::Color{0, 0.5f, 1, 1}));
    EXPECT_EQ(second->imagePath, "Resource/Images/Extra/brush.png");
    // imagePath only repeats what was asked for; resolvedFile tells which file was found for it,
    // so both are checked.
    EXPECT_NE(first->resolvedFile.filename().string().find("circle"), std::string::npos);
    EXPECT_NE(second->resolvedFile.filename().string().find("brush"), std::string::npos);
    EXPECT_EQ(second->width, 20);
    // Exactly three lines also means that the two accepted changes logged nothing.
    EXPECT_EQ(particleLines(),
              (std::vector<std::string>{
                  "setParticleTypeProperty: bad value for colorStart of particle type p (\"blue\")",
                  "setParticleTypeProperty: particle type p has no parameter colour",
                  "setParticleTypeProperty: no particle type named q"}));
}

TEST_F(ParticleSetupTest, AVisibleEmitterShowsAMarkerThatFollowsIt) {
    ASSERT_TRUE(kit.createEmitter("shown", nullptr, {.x = 10, .y = 20, .rotation = 90, .visible = true}));
    ASSERT_TRUE(kit.createEmitter("hidden", nullptr, {.x = 10, .y = 20}));
    EXPECT_EQ(countOnStage("hidden"), 0u);
    ASSERT_EQ(countOnStage("shown"), 1u);
    engine::Group& stage = display().stage();
    // The marker is taken as the stage's last child. That works although "hidden" was created
    // later, because an invisible emitter adds nothing to the stage.
    const engine::DisplayObject* marker = stage.child(stage.numChildren() - 1);
    EXPECT_EQ(marker->kindName(), "rect");
    EXPECT_FALSE(marker->isHitTestable);
    // The pointer taken above is read again after these calls with no frame in between: the same
    // marker object must be moved, at once, and not replaced by a new one.
    kit.setEmitterPosition("shown", 100, 200);
    kit.setEmitterRotation("shown", 180);
    EXPECT_EQ(marker->x, 100);
    EXPECT_EQ(marker->y, 200);
    EXPECT_EQ(marker->rotation, 180);
}

// One emitter and one type exist before the refusals, so the counts of 1 at the end show that the
// refused creations added nothing.
TEST_F(ParticleSetupTest, RefusedCallsSayWhyAndChangeNothing) {
    ASSERT_TRUE(kit.createEmitter("e", nullptr, {}));
    ASSERT_TRUE(kit.createParticleType("p", restingTable()));
    engine::Group* gone = display().newGroup();
    gone->removeSelf();

    EXPECT_FALSE(kit.createEmitter("e", nullptr, {.x = 5}));
    EXPECT_FALSE(kit.createEmitter("g", gone, {}));
    EXPECT_FALSE(kit.createParticleType("p", restingTable()));
    EXPECT_FALSE(kit.attachParticleType("e", "nope", 1, 1, 0));
    EXPECT_FALSE(kit.attachParticleType("nope", "p", 1, 1, 0));
    EXPECT_FALSE(kit.attachParticleType("e", "p", -1, 1, 0));
    EXPECT_FALSE(kit.startEmitter("nope"));
    EXPECT_FALSE(kit.setEmitterPosition("nope", 0, 0));
    // A default-made id names no particle. Killing it is quietly ignored, so the eight lines
    // expected below belong to the eight refused calls above, in call order.
    kit.killParticle({});
    EXPECT_EQ(kit.emitterCount(), 1u);
    EXPECT_EQ(kit.typeCount(), 1u);
    EXPECT_EQ(
        particleLines(),
        (std::vector<std::string>{
            "createEmitter: an emitter named e exists already",
            "createEmitter: the group for emitter g has left the stage",
            "createParticleType: a particle type named p exists already",
            "attachParticleType: no particle type named nope", "attachParticleType: no emitter named nope",
            "attachParticleType: rate, duration and delay of p on e must be numbers of 0 "
            "or more",
            "startEmitter: no emitter named nope", "setEmitterPosition: no emitter named nope"}));
}

TEST_F(ParticleSetupTest, ATypeWithFramesShowsOneOfItsListedFramesAtTheFramesSize) {
    // Frames are numbered from 1, so 2 is the 16 by 8 one and 3 the 10 by 16 one. The three sizes
    // differ, which lets the size alone tell which frame a particle shows.
    auto sheet = display().newImageSheet(
        {.file = particle_test::kImage, .frames = {{0, 0, 16, 16}, {16, 0, 16, 8}, {0, 16, 10, 16}}});
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(kit.createParticleType("p", restingTable()));
    // An empty list is refused, and so is {2, 4}: the sheet has three frames, and one bad number
    // spoils the list even though 2 is valid. These two calls account for the two lines counted at
    // the end.
    EXPECT_FALSE(kit.setParticleTypeFrames("p", *sheet, {}));
    EXPECT_FALSE(kit.setParticleTypeFrames("p", *sheet, {2, 4}));
    ASSERT_TRUE(kit.setParticleTypeFrames("p", *sheet, {2, 3}));
    ASSERT_TRUE(kit.createEmitter("e", nullptr, {.x = 240, .y = 160}));
    ASSERT_TRUE(kit.attachParticleType("e", "p", 30, 1000, 0));
    kit.startAutoUpdate();
    kit.startEmitter("e");
    fx.advance(1000);
    // A set folds repeated sizes together, so the comparison needs no particle count and fails
    // both when an unlisted size appears and when a listed one never does.
    std::set<std::pair<double, double>> sizes;
    for (engine::ParticleId id : kit.liveParticles()) {
        const engine::ImageObject* img = kit.particleImage(id);
        ASSERT_TRUE(img->source);
        sizes.insert({img->width, img->height});
    }
    // Frame 1 is never shown; both listed frames are, at their own size, not the table's 20.
    EXPECT_EQ(sizes, (std::set<std::pair<double, double>>{{16, 8}, {10, 16}}));
    EXPECT_EQ(particleLines().size(), 2u);
}

TEST_F(ParticleSetupTest, ATypeWhoseImageDoesNotLoadEmitsNothingAndSaysSoOnce) {
    // The emission is still running when the clock stops at 500 of its 1000, so many particles
    // have come due by then; the missing image must still be reported once, not once per particle.
    emitFrom(restingTable({{"imagePath", "Resource/Images/none.png"}}), {.x = 240, .y = 160}, 30, 1000);
    fx.advance(500);
    EXPECT_EQ(kit.liveParticleCount(), 0u);
    size_t lines = 0;
    // Looks through all channels for the file name, so a second complaint from elsewhere in the
    // engine would also be counted.
    for (const auto& l : fx.logLines())
        if (l.message.find("none.png") != std::string::npos) ++lines;
    EXPECT_EQ(lines, 1u);
}

}  // namespace
