// What a run stands on, chosen once: headless (the manual clock, the headless twin of the
// platform with its CPU renderer, the recording native services, audio and speech) or the
// desktop (the real clock, a window, the desktop's native services, SDL_mixer and espeak-ng).
// Each function builds the engine over its clock and platform, so the rest of the app sees
// only the interfaces. The fields are declared in the order they may be destroyed last to
// first: the engine before its platform and clock. audio and textToSpeech are for the app
// context to take over.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/audio/audio.hpp"
#include "engine/engine.hpp"
#include "engine/native/device_profile.hpp"
#include "engine/native/native_services.hpp"
#include "engine/native/text_to_speech.hpp"

namespace engine {
class RecordingNativeServices;
}
namespace foundation {
class Logger;
}

namespace app {

struct Backends {
    std::unique_ptr<engine::Clock> clock;
    engine::ManualClock* manualClock = nullptr;  // headless only
    std::unique_ptr<engine::Platform> platform;
    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<engine::NativeServices> native;
    engine::RecordingNativeServices* recording = nullptr;  // headless only
    std::unique_ptr<engine::Audio> audio;
    std::unique_ptr<engine::TextToSpeech> textToSpeech;
};

struct BackendParts {
    const engine::Storage& storage;
    const engine::Log& log;
    foundation::Logger& logger;
    engine::EngineConfig config;
    engine::OutputBounds::Size surface;
    std::string windowTitle;
    // The audio record is kept only for an --audio-log: it grows with every call.
    bool keepAudioRecord = false;
    // The capture key's screenshot: the file written, or "".
    std::function<std::string()> capture;
};

// Nullopt, with a one-line reason, when the platform cannot be made.
[[nodiscard]] std::optional<Backends> headlessBackends(const BackendParts& parts, std::string* error);
[[nodiscard]] std::optional<Backends> desktopBackends(const BackendParts& parts, std::string* error);

}  // namespace app
