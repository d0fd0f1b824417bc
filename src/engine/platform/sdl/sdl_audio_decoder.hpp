// Measures sound files the way the desktop plays them: SDL_mixer decodes the file (MP3, WAV,
// OGG) and the length is read from the decoded samples, or, for a stream, from the stream's
// own duration. The headless recorder uses it so that its plays last as long as the real ones.
// It opens SDL_mixer on SDL's dummy audio driver when no audio is open yet, so it needs no
// sound card. Each decoder holds one reference on the audio subsystem and SDL_mixer's device
// for its life. A file that does not decode answers nullopt and the reason.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace engine {

class SdlAudioDecoder {
  public:
    // Null, with the reason, when SDL_mixer cannot be opened at all.
    [[nodiscard]] static std::unique_ptr<SdlAudioDecoder> open(std::string* why);
    ~SdlAudioDecoder();
    SdlAudioDecoder(const SdlAudioDecoder&) = delete;
    SdlAudioDecoder& operator=(const SdlAudioDecoder&) = delete;

    // Milliseconds of one play of the file.
    std::optional<double> durationMs(const std::filesystem::path& file, bool stream, std::string* why) const;

  private:
    SdlAudioDecoder() = default;
};

}  // namespace engine
