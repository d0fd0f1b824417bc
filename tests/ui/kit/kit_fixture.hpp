// The UI kit on a headless engine with the sound module on recorded audio (sound switch on),
// a device profile of choice and the console captured; the resource tree is the game's
// unless a test brings its own.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/headless/recording_audio.hpp"
#include "engine/platform/headless/recording_native_services.hpp"
#include "foundation/audio/sound.hpp"
#include "foundation/persistence/state.hpp"
#include "foundation/startup/app_context.hpp"
#include "support/engine_fixture.hpp"
#include "ui/kit/ui_kit.hpp"

namespace kit_test {

inline constexpr const char* kClick = "Resource/Sounds/Clicks/click.mp3";

struct Kit {
    explicit Kit(std::filesystem::path resources = SCRATCH_RESOURCE_DIR, const char* device = "simulator")
        : fx({.contentWidth = 480, .contentHeight = 320, .drawEveryFrame = false}, std::move(resources)),
          ctx(fx.engine(), fx.storage(), native, *engine::DeviceProfile::builtIn(device), logger) {
        ctx.screen.setSize(480, 320);
        ctx.audio = std::make_unique<engine::RecordingAudio>(fx.engine().loop(), fx.engine().storage());
        ctx.state = std::make_unique<foundation::StateStore>(ctx.engine.systemListeners(), ctx.storage,
                                                             ctx.logger, ctx.rng);
        ctx.state->set("sound", true);
        ctx.sound = std::make_unique<foundation::Sound>(ctx.engine, ctx.audio.get(), ctx.state.get(),
                                                        ctx.locale, ctx.logger, ctx.rng);
        ctx.sound->init(nlohmann::json::parse(
            R"({"sfx": {"baseDir": "Resource/Sounds/", "clicks": {"click": "Clicks/click.mp3"}}})"));
    }
    // Made on demand: a test of the missing configuration makes it under its own fatal handler.
    ui::Ui& ui() {
        if (!m_ui)
            m_ui = std::make_unique<ui::Ui>(fx.engine(), logger, ctx.sound.get(), ctx.screen, ctx.device,
                                            native);
        return *m_ui;
    }
    int clicks() {
        int n = 0;
        for (const auto& e : static_cast<engine::RecordingAudio&>(*ctx.audio).eventsOf("play"))
            n += e.path == kClick;
        return n;
    }
    int linesWith(const std::string& text) const {
        int n = 0;
        for (const auto& l : lines) n += l.find(text) != std::string::npos;
        return n;
    }

    testing_support::EngineFixture fx;
    engine::RecordingNativeServices native{fx.engine().completions()};
    std::vector<std::string> lines;
    foundation::Logger logger{[this](const std::string& l) { lines.push_back(l); }};
    foundation::AppContext ctx;

  private:
    std::unique_ptr<ui::Ui> m_ui;
};

}  // namespace kit_test
