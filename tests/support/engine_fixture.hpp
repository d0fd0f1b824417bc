// A headless engine for unit tests: manual clock, storage in a fresh temporary folder, and the
// engine's diagnostics kept for assertions. EngineFixture draws with the headless twin (SDL's
// software output: real pixels, real text sizes); NullEngineFixture draws with the null
// renderer, which needs no SDL. The two live in different libraries: engine_test_core (the
// null one, no SDL) and engine_test_support (the twin), so a test program that links only the
// first cannot reach SDL by accident.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/engine.hpp"
#include "engine/platform.hpp"
#include "engine/storage/storage.hpp"

namespace testing_support {

// A folder under the system's temporary directory, removed when it goes.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return m_path; }

  private:
    std::filesystem::path m_path;
};

struct LogLine {
    engine::LogLevel level;
    std::string channel;
    std::string message;
};

inline constexpr engine::EngineConfig kFixtureConfig{
    .contentWidth = 480, .contentHeight = 320, .drawEveryFrame = false};

class EngineFixture {
  public:
    // Makes the platform for an output of width by height pixels; null when it cannot.
    using PlatformMaker =
        std::function<std::unique_ptr<engine::Platform>(int width, int height, const engine::Log& log)>;

#ifdef SCRATCH_TESTS_WITHOUT_SDL
    // This test program links no SDL: use NullEngineFixture, or put a test that needs pixels in
    // one of the folders tests/CMakeLists.txt gives engine_sdl_tests.
    explicit EngineFixture(engine::EngineConfig config = kFixtureConfig,
                           std::filesystem::path resources = SCRATCH_RESOURCE_DIR) = delete;
#else
    // On the headless twin (defined in engine_test_support, which links SDL).
    explicit EngineFixture(engine::EngineConfig config = kFixtureConfig,
                           std::filesystem::path resources = SCRATCH_RESOURCE_DIR);
#endif
    EngineFixture(const PlatformMaker& makePlatform, engine::EngineConfig config,
                  std::filesystem::path resources);
    ~EngineFixture();
    EngineFixture(const EngineFixture&) = delete;
    EngineFixture& operator=(const EngineFixture&) = delete;

    engine::Engine& engine() {
        return *m_engine;
    }
    engine::ManualClock& clock() {
        return m_clock;
    }
    engine::Storage& storage() {
        return *m_storage;
    }
    engine::Log& log() {
        return m_log;
    }
    const std::vector<LogLine>& logLines() const {
        return m_lines;
    }
    const std::filesystem::path& dataDir() const {
        return m_dir.path();
    }

    // Runs frames at the engine's frame rate until ms have passed.
    void advance(double ms);
    // One frame without moving the clock.
    void frame() {
        m_engine->frame();
    }
    // Sends a touch now, in content units, and runs one frame to deliver it.
    void touch(engine::TouchPhase phase, double x, double y, int64_t id = 1);

  private:
    TempDir m_dir;
    engine::ManualClock m_clock;
    engine::Log m_log;
    std::vector<LogLine> m_lines;
    std::unique_ptr<engine::Storage> m_storage;
    std::unique_ptr<engine::Platform> m_platform;
    std::unique_ptr<engine::Engine> m_engine;
};

// On the null platform: nothing is drawn, images have the size their header claims and text a
// size from its length (see null_render_backend.hpp).
class NullEngineFixture : public EngineFixture {
  public:
    explicit NullEngineFixture(engine::EngineConfig config = kFixtureConfig,
                               std::filesystem::path resources = SCRATCH_RESOURCE_DIR);
};

}  // namespace testing_support
