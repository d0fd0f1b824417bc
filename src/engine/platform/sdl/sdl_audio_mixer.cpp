#include "engine/platform/sdl/sdl_audio_mixer.hpp"

#include <fstream>
#include <iterator>
#include <optional>

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/audio/wav_header.hpp"

namespace engine::sdl_mixer {

namespace {

// Initialises the audio subsystem; a driver given here is used only for this initialisation,
// so a process-wide choice made by the user (SDL_AUDIODRIVER) is left as it was.
bool initAudioSubsystem(const std::string& driver) {
    if (driver.empty() || SDL_WasInit(SDL_INIT_AUDIO)) return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    const char* old = SDL_GetHint(SDL_HINT_AUDIODRIVER);
    std::optional<std::string> previous = old ? std::optional<std::string>(old) : std::nullopt;
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver.c_str(), SDL_HINT_OVERRIDE);
    bool ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (previous)
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, previous->c_str(), SDL_HINT_OVERRIDE);
    else
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    return ok;
}

}  // namespace

bool openMixer(const std::string& driver, std::string* why) {
    if (!initAudioSubsystem(driver)) {
        if (why) *why = std::string("no audio subsystem: ") + SDL_GetError();
        return false;
    }
    // MP3 and OGG are the decoders the game's files need; one that is missing shows as a
    // load that fails with SDL_mixer's reason, so it is not a reason to stay silent here.
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    // A device that is open already is joined with its own format: SDL_mixer closes an open
    // device that is asked for another one.
    int rate = 0, channels = 0;
    Uint16 format = 0;
    bool joined = Mix_QuerySpec(&rate, &format, &channels) != 0;
    int rc = joined ? Mix_OpenAudio(rate, format, channels, kChunkSamples)
                    : Mix_OpenAudio(kRate, MIX_DEFAULT_FORMAT, kChannels, kChunkSamples);
    if (rc != 0) {
        if (why) *why = std::string("no audio device: ") + Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

void closeMixer() {
    // Mix_Quit is left out on purpose: it is not counted, and another opener may still decode.
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

double bytesPerMs() {
    int rate = 0, channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&rate, &format, &channels) == 0) return 0;
    return rate * channels * (SDL_AUDIO_BITSIZE(format) / 8) / 1000.0;
}

void* loadChunk(const std::string& file) {
    // SDL's WAV reader sizes its work by the data chunk's claim: a header that claims gigabytes
    // the file does not hold costs seconds. The mixer gets the file with the claim it can keep.
    SoundFileCheck check = checkSoundFile(file);
    if (check.wav && check.wav->claimedDataBytes > check.wav->dataBytes &&
        check.wav->dataChunkAt + 8 + check.wav->dataBytes < static_cast<uint64_t>(INT32_MAX)) {
        std::ifstream in(file, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto put32 = [&bytes](uint64_t at, uint64_t v) {
            for (uint64_t i = 0; i < 4 && at + i < bytes.size(); ++i)
                bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
        };
        put32(4, bytes.size() - 8);
        put32(check.wav->dataChunkAt + 4, check.wav->dataBytes);
        SDL_RWops* mem = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        return mem ? Mix_LoadWAV_RW(mem, 1) : nullptr;
    }
    SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
    if (!rw) return nullptr;
    Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 0);
    SDL_RWclose(rw);
    return chunk;
}

}  // namespace engine::sdl_mixer
