/*
 * Builds an engine on a manual clock, a temporary folder and whatever platform the maker returns.
 * Log, storage and platform come first because the engine is constructed from them. Tests then
 * drive it by stepping the clock or injecting touches, and each step runs a frame.
 */
#include "support/engine_fixture.hpp"

#include <atomic>
#include <random>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/platform/null/null_platform.hpp"

namespace testing_support {

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    std::random_device rd;
    // The pid separates parallel processes, the counter separates folders within one process.
    auto name = "scratch-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
                std::to_string(rd());
    m_path = std::filesystem::temp_directory_path() / name;
    std::filesystem::create_directories(m_path);
}

TempDir::~TempDir() {
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

EngineFixture::EngineFixture(const PlatformMaker& makePlatform, engine::EngineConfig config,
                             std::filesystem::path resources) {
    // Hooked before storage and engine exist, so messages from their construction are kept too.
    m_log.setHook([this](engine::LogLevel level, std::string_view channel, std::string_view message) {
        m_lines.push_back({level, std::string(channel), std::string(message)});
    });
    m_storage =
        std::make_unique<engine::Storage>(engine::StorageDirs::forDataDir(resources, m_dir.path()), m_log);
    EXPECT_TRUE(m_storage->ensureDirs()) << "cannot make the data folders under " << m_dir.path();
    // Two pixels per content unit: 480 by 320 gives 960 by 640.
    m_platform = makePlatform(config.contentWidth * 2, config.contentHeight * 2, m_log);
    m_engine = std::make_unique<engine::Engine>(m_clock, *m_platform, *m_storage, m_log, config);
}

EngineFixture::~EngineFixture() {
    m_engine.reset();
    m_platform.reset();
}

NullEngineFixture::NullEngineFixture(engine::EngineConfig config, std::filesystem::path resources)
    : EngineFixture(
          [](int width, int height, const engine::Log& log) {
              return std::make_unique<engine::NullPlatform>(width, height, log);
          },
          config, std::move(resources)) {}

void EngineFixture::advance(double ms) {
    double step = m_engine->frameMs();
    double end = m_clock.nowMs() + ms;
    // The tolerance stops a rounding remainder from costing an extra frame.
    while (m_clock.nowMs() + 1e-9 < end) {
        // The last step is cut short: 50 ms at 20 ms frames runs 20, 20, 10.
        m_clock.advance(std::min(step, end - m_clock.nowMs()));
        m_engine->frame();
    }
}

void EngineFixture::touch(engine::TouchPhase phase, double x, double y, int64_t id) {
    m_engine->inject(engine::TouchInput{phase, x, y, id, true});
    m_engine->frame();
}

}  // namespace testing_support
