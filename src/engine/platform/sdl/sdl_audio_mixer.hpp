// Opening and closing SDL_mixer's one device, shared by the desktop audio backend and the
// decoder that measures sounds. SDL's audio subsystem and SDL_mixer's device are counted:
// every successful openMixer holds one reference of each until its closeMixer. The first
// opener picks the driver (empty: SDL's choice); later openers join the device as it is.
#pragma once

#include <string>

namespace engine::sdl_mixer {

inline constexpr int kRate = 44100;
inline constexpr int kChannels = 2;
inline constexpr int kChunkSamples = 1024;

// False, with the reason, when no device opens; nothing is held then.
[[nodiscard]] bool openMixer(const std::string& driver, std::string* why);
void closeMixer();
// Bytes a millisecond of decoded sound takes on the open device; 0 when none is open.
double bytesPerMs();
// Decodes a whole file into a Mix_Chunk (returned as void*, null with SDL_mixer's error set).
// The file is closed here whatever happens: SDL_mixer leaks it when the format is unknown.
// A WAV whose data chunk claims more than the file holds is decoded at the size it has.
void* loadChunk(const std::string& file);

}  // namespace engine::sdl_mixer
