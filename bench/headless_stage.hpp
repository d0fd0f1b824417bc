// A headless engine on a manual clock over a throw-away data folder, for the benchmarks: the
// resources are the game's, the log is silent, and the folder goes with the object. ok() is
// false when the folders or the software renderer could not be made.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/engine.hpp"
#include "engine/platform/headless/headless_platform.hpp"
#include "engine/storage/storage.hpp"

namespace bench_support {

class HeadlessStage {
  public:
    HeadlessStage(const std::string& name, int outputWidth, int outputHeight, bool drawEveryFrame)
        : m_dataDir(std::filesystem::temp_directory_path() /
                    (name + "-" + std::to_string(std::random_device{}()))) {
        m_log.setHook([](engine::LogLevel, std::string_view, std::string_view) {});
        m_storage = std::make_unique<engine::Storage>(
            engine::StorageDirs::forDataDir(SCRATCH_RESOURCE_DIR, m_dataDir), m_log);
        if (!m_storage->ensureDirs()) return;
        m_platform = engine::HeadlessPlatform::create(outputWidth, outputHeight, m_log);
        if (!m_platform) return;
        m_engine = std::make_unique<engine::Engine>(
            m_clock, *m_platform, *m_storage, m_log,
            engine::EngineConfig{
                .contentWidth = 480, .contentHeight = 320, .drawEveryFrame = drawEveryFrame});
    }
    ~HeadlessStage() {
        m_engine.reset();
        m_platform.reset();
        std::error_code ec;
        std::filesystem::remove_all(m_dataDir, ec);
    }
    HeadlessStage(const HeadlessStage&) = delete;
    HeadlessStage& operator=(const HeadlessStage&) = delete;

    bool ok() const { return m_engine != nullptr; }
    engine::Engine& engine() { return *m_engine; }
    engine::HeadlessPlatform& platform() { return *m_platform; }
    // One frame, a frame's time after the last.
    void frame() {
        m_clock.advance(m_engine->frameMs());
        m_engine->frame();
    }

  private:
    std::filesystem::path m_dataDir;
    engine::ManualClock m_clock;
    engine::Log m_log;
    std::unique_ptr<engine::Storage> m_storage;
    std::unique_ptr<engine::HeadlessPlatform> m_platform;
    std::unique_ptr<engine::Engine> m_engine;
};

// The yardstick frames are read against: one output's worth of pixels copied, the least a
// frame that covers the screen can cost.
inline void copyOneOutput(benchmark::State& state, int outputWidth, int outputHeight) {
    std::vector<uint32_t> from(static_cast<size_t>(outputWidth) * static_cast<size_t>(outputHeight),
                               0x80808080u),
        to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * 4);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}

}  // namespace bench_support
