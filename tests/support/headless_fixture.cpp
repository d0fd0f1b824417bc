// The fixture's headless-twin constructor, apart from the rest so that the null fixture's
// library needs no SDL.
#include "engine/platform/headless/headless_platform.hpp"
#include "support/engine_fixture.hpp"

namespace testing_support {

EngineFixture::EngineFixture(engine::EngineConfig config, std::filesystem::path resources)
    : EngineFixture(
          [](int width, int height, const engine::Log& log) -> std::unique_ptr<engine::Platform> {
              return engine::HeadlessPlatform::create(width, height, log);
          },
          config, std::move(resources)) {}

}  // namespace testing_support
