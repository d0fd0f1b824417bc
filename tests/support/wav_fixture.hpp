// Sound fixtures for tests: a silent 16-bit mono WAV of a known length, written by hand.
#pragma once

#include <filesystem>

namespace testing_support {

// 44.1 kHz; creates the folder when needed.
void writeWav(const std::filesystem::path& file, int ms);

}  // namespace testing_support
