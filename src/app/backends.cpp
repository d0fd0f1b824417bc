/*
 * Both functions fill a Backends in the same order, since each step feeds the next: the engine
 * runs on the clock and platform, and the native services, audio and speech are built on parts of
 * that engine. A platform that cannot be made ends the build with nothing but a reason. Missing
 * sound on the desktop is only logged, and the recorder takes its place.
 */
#include "app/backends.hpp"

#include <utility>

#include "engine/platform/headless/headless_platform.hpp"
#include "engine/platform/headless/recording_audio.hpp"
#include "engine/platform/headless/recording_native_services.hpp"
#include "engine/platform/headless/recording_text_to_speech.hpp"
#include "engine/platform/sdl/desktop_native_services.hpp"
#include "engine/platform/sdl/espeak_text_to_speech.hpp"
#include "engine/platform/sdl/sdl_audio.hpp"
#include "engine/platform/sdl/sdl_platform.hpp"
#include "foundation/log/logger.hpp"
#include "foundation/text/fonts.hpp"

namespace app {

namespace {

// Both renderers draw text through SDL_ttf and ask the fonts module where a name's file is.
engine::FontResolver fontResolver(const BackendParts& parts) {
    // The shared pointer lets copies of the resolver use one FontFiles, which lives until the last
    // copy is gone.
    return [files = std::make_shared<foundation::FontFiles>(parts.storage, parts.logger)](
               const std::string& name) { return files->find(name); };
}

}  // namespace

std::optional<Backends> headlessBackends(const BackendParts& parts, std::string* error) {
    Backends b;
    auto manual = std::make_unique<engine::ManualClock>();
    // Taken before the move: the clock stays at the same address when its owner changes, so this
    // pointer holds while the Backends is handed on.
    b.manualClock = manual.get();
    b.clock = std::move(manual);
    auto platform = engine::HeadlessPlatform::create(parts.surface.width, parts.surface.height, parts.log);
    if (!platform) {
        if (error) *error = "cannot make the headless renderer";
        return std::nullopt;
    }
    // Set while the concrete type is still in hand, and before the engine is built over the
    // platform.
    platform->sdlRenderer().setFontResolver(fontResolver(parts));
    b.platform = std::move(platform);
    // The engine gets the objects themselves, not the pointers in b, so returning b by move leaves
    // its references good.
    b.engine =
        std::make_unique<engine::Engine>(*b.clock, *b.platform, parts.storage, parts.log, parts.config);
    auto native = std::make_unique<engine::RecordingNativeServices>(b.engine->completions(), parts.capture);
    b.recording = native.get();
    b.native = std::move(native);
    // No device at all: the recorder keeps the channels' rules and timing.
    b.audio = std::make_unique<engine::RecordingAudio>(b.engine->loop(), b.engine->storage());
    b.audio->keepRecord(parts.keepAudioRecord);
    b.textToSpeech = std::make_unique<engine::RecordingTextToSpeech>(b.engine->loop());
    return b;
}

std::optional<Backends> desktopBackends(const BackendParts& parts, std::string* error) {
    Backends b;
    b.clock = std::make_unique<engine::RealClock>();
    auto window =
        engine::SdlPlatform::create(parts.windowTitle, parts.surface.width, parts.surface.height, parts.log);
    if (!window) {
        if (error) *error = "cannot open a window (no display?): run with --headless";
        return std::nullopt;
    }
    window->sdlRenderer().setFontResolver(fontResolver(parts));
    b.platform = std::move(window);
    b.engine =
        std::make_unique<engine::Engine>(*b.clock, *b.platform, parts.storage, parts.log, parts.config);
    b.native =
        std::make_unique<engine::DesktopNativeServices>(b.engine->completions(), parts.log, parts.capture);
    std::string why;
    b.audio = engine::SdlAudio::create(b.engine->loop(), b.engine->storage(), &why);
    if (!b.audio) {
        // The game runs on without sound; the recorder keeps the channels' rules and timing.
        parts.logger.warning("audio", "no sound: " + why);
        b.audio = std::make_unique<engine::RecordingAudio>(b.engine->loop(), b.engine->storage());
    }
    b.audio->keepRecord(parts.keepAudioRecord);
    // Speech takes the audio by reference, so it comes after the fallback above has made sure
    // there is one.
    b.textToSpeech =
        std::make_unique<engine::EspeakTextToSpeech>(b.engine->completions(), parts.log, *b.audio);
    return b;
}

}  // namespace app
