// What the fuzz targets share: one headless engine per process with a storage in a fresh
// temporary folder (its own resource tree too, so a target can replace any file a reader
// looks for), loggers that drop what they are told, and the helpers that put an input where a
// reader finds it. A target that finds a reader breaking its promise calls std::abort, which
// libFuzzer reports as a crash with the input that caused it.
#pragma once

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/clock.hpp"
#include "engine/core/rng.hpp"
#include "engine/engine.hpp"
#include "engine/platform/headless/headless_platform.hpp"
#include "engine/storage/storage.hpp"
#include "foundation/log/logger.hpp"

namespace fuzzing {

inline std::string text(const std::uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

inline void put(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::optional<std::string> slurp(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Stops the run as a crash, naming the promise that broke.
[[noreturn]] inline void broken(const char* what) {
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}

class World {
  public:
    static World& get() {
        static World world;
        return world;
    }

    engine::Engine& engine() { return *m_engine; }
    engine::Storage& storage() { return *m_storage; }
    foundation::Logger& logger() { return m_logger; }
    engine::Rng& rng() { return m_rng; }
    const std::filesystem::path& root() const { return m_root; }
    std::filesystem::path resources() const { return m_root / "resources"; }
    std::filesystem::path documents() const { return m_root / "data" / "documents"; }
    std::filesystem::path support() const { return m_root / "data" / "application-support"; }

  private:
    World() {
        std::string pattern = (std::filesystem::temp_directory_path() / "scratch-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) broken("cannot make a temporary folder");
        m_root = pattern;
        m_log.setHook([](engine::LogLevel, std::string_view, std::string_view) {});
        std::filesystem::create_directories(resources());
        m_storage = std::make_unique<engine::Storage>(
            engine::StorageDirs::forDataDir(resources(), m_root / "data"), m_log);
        if (!m_storage->ensureDirs()) broken("cannot make the data folders");
        m_platform = engine::HeadlessPlatform::create(960, 640, m_log);
        m_engine = std::make_unique<engine::Engine>(
            m_clock, *m_platform, *m_storage, m_log,
            engine::EngineConfig{.contentWidth = 480, .contentHeight = 320, .drawEveryFrame = false});
    }
    ~World() {
        m_engine.reset();
        m_platform.reset();
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }

    std::filesystem::path m_root;
    engine::ManualClock m_clock;
    engine::Log m_log;
    std::unique_ptr<engine::Storage> m_storage;
    std::unique_ptr<engine::HeadlessPlatform> m_platform;
    std::unique_ptr<engine::Engine> m_engine;
    foundation::Logger m_logger{[](const std::string&) {}};
    engine::Rng m_rng{7};
};

}  // namespace fuzzing
