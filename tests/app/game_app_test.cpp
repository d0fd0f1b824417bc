// The app's shutdown order: every scene, the current one too, is destroyed while the context
// and the modules it reaches through are still there.
#include <gtest/gtest.h>

#include "engine/scene/scene_manager.hpp"
#include "foundation/startup/app_context.hpp"
#include "support/app_harness.hpp"

namespace {

class ContextScene : public engine::Scene {
  public:
    ContextScene(foundation::AppContext& ctx, int& channelsAtDestroy)
        : m_ctx(ctx), m_seen(channelsAtDestroy) {}
    void destroy() override { m_seen = m_ctx.audio ? m_ctx.audio->numChannels() : -1; }

  private:
    foundation::AppContext& m_ctx;
    int& m_seen;
};

TEST(GameApp, CurrentSceneIsDestroyedBeforeTheContext) {
    testing_support::AppHarness harness;
    auto* game = harness.launch();
    ASSERT_NE(game, nullptr);
    int channels = 0;
    auto& ctx = game->ctx();
    game->engine().scenes().registerScene(
        "probe", [&ctx, &channels] { return std::make_unique<ContextScene>(ctx, channels); });
    game->advance(100);
    game->engine().scenes().gotoScene("probe");
    game->advance(100);
    ASSERT_EQ(game->engine().scenes().getSceneName("current"), "probe");
    int expected = ctx.audio->numChannels();
    harness.quit();
    EXPECT_EQ(channels, expected);
}

}  // namespace
