// A headless engine for unit tests: manual clock, software renderer, storage in a fresh
// temporary folder, and the engine's diagnostics kept for assertions.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/engine.hpp"
#include "engine/platform/headless/headless_platform.hpp"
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

class EngineFixture {
  public:
    explicit EngineFixture(engine::EngineConfig config = {.contentWidth = 480,
                                                          .contentHeight = 320,
                                                          .drawEveryFrame = false},
                           std::filesystem::path resources = SCRATCH_RESOURCE_DIR);
    ~EngineFixture();

    engine::Engine& engine() { return *m_engine; }
    engine::ManualClock& clock() { return m_clock; }
    engine::Storage& storage() { return *m_storage; }
    engine::Log& log() { return m_log; }
    const std::vector<LogLine>& logLines() const { return m_lines; }
    const std::filesystem::path& dataDir() const { return m_dir.path(); }

    // Runs frames at the engine's frame rate until ms have passed.
    void advance(double ms);
    // One frame without moving the clock.
    void frame() { m_engine->frame(); }
    // Sends a touch now, in content units, and runs one frame to deliver it.
    void touch(engine::TouchPhase phase, double x, double y, int64_t id = 1);

  private:
    TempDir m_dir;
    engine::ManualClock m_clock;
    engine::Log m_log;
    std::vector<LogLine> m_lines;
    std::unique_ptr<engine::Storage> m_storage;
    std::unique_ptr<engine::HeadlessPlatform> m_platform;
    std::unique_ptr<engine::Engine> m_engine;
};

}  // namespace testing_support
