// The glitter burst: fifty images in the group within 100 ms, each flying from the ring of 35
// to its distance while it fades and shrinks, all gone within 700 ms; a group removed during
// the burst gets no more images, each skipped one says so; nothing fires once the burst's
// owner is gone.
#include <cmath>
#include <memory>

#include "reward_fixture.hpp"
#include "ui/template_kit/explosion.hpp"

namespace {

using reward_test::RewardRig;

TEST(Explosion, FiftyGlitterImagesFlyOutFadeAndGo) {
    RewardRig rig;
    ui::Explosion explosion(rig.eng(), rig.images, rig.kit.logger, rig.rng);
    engine::Group* group = rig.eng().display().newGroup();
    explosion.newExplosion(*group, 100, 80, 2);
    rig.advance(rig.eng().frameMs());
    ASSERT_GT(group->numChildren(), 0u);  // those made in this frame start moving at the next
    const engine::DisplayObject* early = group->child(0);
    EXPECT_NEAR(std::hypot(early->x - 100, early->y - 80), 35, 1e-9);
    EXPECT_EQ(early->width, 40);
    EXPECT_EQ(early->xScale, 0.5);
    EXPECT_EQ(early->fill, (engine::Color{1, 1, 1, 1}));

    rig.advance(100);
    EXPECT_EQ(group->numChildren(), static_cast<size_t>(ui::Explosion::kImages));
    rig.advance(250);  // before the shortest flight ends: each is between its ring and its end
    for (size_t i = 0; i < group->numChildren(); ++i) {
        const engine::DisplayObject* g = group->child(i);
        const double d = std::hypot(g->x - 100, g->y - 80);
        EXPECT_GT(d, 35);
        EXPECT_LT(d, 120);
        EXPECT_LT(g->alpha, 1);
        EXPECT_LT(g->xScale, 0.5);
        EXPECT_GT(g->xScale, 0.1);
    }
    rig.advance(400);
    EXPECT_EQ(group->numChildren(), 0u);
    EXPECT_EQ(rig.kit.linesWith("explosion error"), 0);
}

TEST(Explosion, AGroupRemovedDuringTheBurstGetsNoMoreImages) {
    RewardRig rig;
    ui::Explosion explosion(rig.eng(), rig.images, rig.kit.logger, rig.rng);
    engine::Group* group = rig.eng().display().newGroup();
    explosion.newExplosion(*group, 100, 80);
    rig.advance(50);
    const int made = static_cast<int>(group->numChildren());
    EXPECT_GT(made, 0);
    EXPECT_LT(made, ui::Explosion::kImages);
    group->removeSelf();
    rig.advance(200);
    EXPECT_EQ(rig.kit.linesWith("explosion error"), ui::Explosion::kImages - made);
}

TEST(Explosion, NothingFiresOnceTheExplosionIsGone) {
    RewardRig rig;
    auto explosion = std::make_unique<ui::Explosion>(rig.eng(), rig.images, rig.kit.logger, rig.rng);
    engine::Group* group = rig.eng().display().newGroup();
    explosion->newExplosion(*group, 100, 80);
    explosion->newExplosion(*group, 100, 80, 0);  // no usable scale: 1, with a warning
    EXPECT_EQ(rig.kit.linesWith("is not above 0; using 1"), 1);
    explosion.reset();
    rig.advance(800);
    EXPECT_EQ(group->numChildren(), 0u);
}

}  // namespace
