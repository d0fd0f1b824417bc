/*
 * Turns a sound file into its length in milliseconds by letting SDL_mixer decode or open it,
 * without playing anything. Opening takes a share of the mixer device and destruction gives it
 * back, so the device format that durationMs divides by stays known for the decoder's life.
 */
#include "engine/platform/sdl/sdl_audio_decoder.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/platform/sdl/sdl_audio_mixer.hpp"

namespace engine {

std::unique_ptr<SdlAudioDecoder> SdlAudioDecoder::open(std::string* why) {
    // Measuring needs no speaker: the dummy driver, unless a device is open already.
    if (!sdl_mixer::openMixer("dummy", why)) return nullptr;
    return std::unique_ptr<SdlAudioDecoder>(new SdlAudioDecoder());
}

SdlAudioDecoder::~SdlAudioDecoder() {
    sdl_mixer::closeMixer();
}

std::optional<double> SdlAudioDecoder::durationMs(const std::filesystem::path& file, bool stream,
                                                  std::string* why) const {
    if (stream) {
        Mix_Music* music = Mix_LoadMUS(file.string().c_str());
        if (!music) {
            if (why) *why = Mix_GetError();
            return std::nullopt;
        }
        double seconds = Mix_MusicDuration(music);
        Mix_FreeMusic(music);
        if (seconds < 0) {
            if (why) *why = "the stream does not tell its length";
            return std::nullopt;
        }
        return seconds * 1000.0;
    }
    auto* chunk = static_cast<Mix_Chunk*>(sdl_mixer::loadChunk(file.string()));
    if (!chunk) {
        if (why) *why = Mix_GetError();
        return std::nullopt;
    }
    double perMs = sdl_mixer::bytesPerMs();
    // Decoded bytes over bytes per millisecond: at 44100 Hz with two channels of 16 bits, 176.4
    // bytes make one, so 17640 bytes last 100 ms.
    double ms = perMs > 0 ? chunk->alen / perMs : 0;
    Mix_FreeChunk(chunk);
    return ms;
}

}  // namespace engine
