// Which renderer draws the desktop window: the driver's name tells a rasteriser that draws on
// the processor, and SCRATCH_RENDERER forces either choice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/sdl/sdl_window_renderer.hpp"

namespace {

// Looks each name up on its own, and the rows are picked so that a loose match fails: the AMD row
// holds "LLVM" just as the llvmpipe row does, and "Mesa" stands in rows of both kinds.
TEST(WindowRenderer, ADriverThatDrawsOnTheProcessorIsKnownByItsName) {
    const std::pair<const char*, bool> cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Mesa DRI swrast", true},
        {"Software Rasterizer", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
        {"NVIDIA GeForce GTX 1060/PCIe/SSE2", false},
        {"", false},  // not an OpenGL renderer
    };
    for (const auto& [name, cpu] : cases) EXPECT_EQ(engine::isSoftwareRasteriser(name), cpu) << name;
}

// The accepted values are tried first and the unknown one last, all against the same log.
TEST(WindowRenderer, TheSettingForcesEitherAndAnUnknownOneIsSaidOnce) {
    engine::Log log;
    std::vector<std::string> warnings;
    log.setHook([&](engine::LogLevel level, std::string_view, std::string_view message) {
        // The message arrives as a view, so it is copied into a string that outlives the log call.
        if (level <= engine::LogLevel::Warning) warnings.emplace_back(message);
    });
    using engine::WindowRendererChoice;
    EXPECT_EQ(engine::windowRendererChoice(nullptr, log), WindowRendererChoice::Automatic);
    EXPECT_EQ(engine::windowRendererChoice("", log), WindowRendererChoice::Automatic);
    EXPECT_EQ(engine::windowRendererChoice("software", log), WindowRendererChoice::Software);
    EXPECT_EQ(engine::windowRendererChoice("accelerated", log), WindowRendererChoice::Accelerated);
    // Checked before the unknown value is tried, so that the single warning counted below can come
    // from that call alone.
    EXPECT_TRUE(warnings.empty());
    EXPECT_EQ(engine::windowRendererChoice("gpu", log), WindowRendererChoice::Automatic);
    // Stops the test on a wrong count, since the next check indexes the first element.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0],
              "SCRATCH_RENDERER=gpu is neither software nor accelerated: choosing as without it");
}

}  // namespace
