// The popup manager on the UI kit's fixture (headless engine, recorded audio, sound on), with
// the game's popup sheets and sound section (clicks and music), the three popups registered
// and the console captured. Layers are found by name and touched at their centre.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/config/app_settings.hpp"
#include "foundation/text/fonts.hpp"
#include "ui/kit/kit_fixture.hpp"
#include "ui/popups/popup_manager.hpp"
#include "ui/sprites/sheet_handler.hpp"

namespace popup_test {

inline constexpr const char* kSwish = "lib/popups/audio/swish2.mp3";

struct Popups {
    explicit Popups(uint64_t seed = 1, bool kidsGame = true, bool music = true) {
        ctx().state->set("music", true);
        ctx().state->set("useParentGate", false);
        nlohmann::json section = nlohmann::json::parse(
            R"({"sfx": {"baseDir": "Resource/Sounds/", "clicks": {"click": "Clicks/click.mp3"}},
                "music": {"baseDir": "Resource/Sounds/Music/", "background": ["sunny_road.ogg"]}})");
        if (!music) section["music"]["background"] = nlohmann::json::array();
        ctx().sound->init(section);
        appSettings.init(nlohmann::json{{"kids_game", kidsGame}});
        manager = std::make_unique<ui::PopupManager>(
            ui::PopupParts{.engine = kit.fx.engine(),
                           .logger = kit.logger,
                           .sound = ctx().sound.get(),
                           .state = *ctx().state,
                           .appSettings = appSettings,
                           .screen = ctx().screen,
                           .fonts = &fonts,
                           .kit = kit.ui(),
                           .sheets = sheets,
                           .print = [this](const std::string& l) { printed.push_back(l); }},
            seed);
        for (const char* name : {"RatePopup", "AppSettingsPopup", "ParentGatePopup"})
            manager->registerPopup(name, "lib/popups");
    }
    foundation::AppContext& ctx() { return kit.ctx; }
    engine::Engine& engine() { return kit.fx.engine(); }
    engine::RecordingAudio& audio() { return static_cast<engine::RecordingAudio&>(*ctx().audio); }

    // Opens a popup in the box 0.9 w by 0.9 h around the centre, as the game does.
    ui::PopupWrapper* open(const std::string& name, const std::string& popupName,
                           ui::PopupCallbacks callbacks = {}) {
        ui::PopupWrapper* w = manager->newPopup(name, popupName, std::move(callbacks));
        if (w) w->show(0.9 * 480, 0.9 * 320, 240, 160);
        return w;
    }
    static engine::ImageObject* layer(ui::Popup& popup, const std::string& name) {
        engine::Group* group = popup.popupObject();
        for (size_t i = 0; group && i < group->numChildren(); ++i)
            if (group->child(i)->name == name) return dynamic_cast<engine::ImageObject*>(group->child(i));
        return nullptr;
    }
    static engine::Point centreOf(const engine::DisplayObject& obj) { return obj.localToContent({0, 0}); }
    // Began and ended at the layer's centre (the frame between delivers each).
    void press(ui::Popup& popup, const std::string& name, int64_t id = 1) {
        engine::ImageObject* l = layer(popup, name);
        ASSERT_TRUE(l) << "no layer " << name;
        const auto p = centreOf(*l);
        kit.fx.touch(engine::TouchPhase::Began, p.x, p.y, id);
        kit.fx.touch(engine::TouchPhase::Ended, p.x, p.y, id);
    }
    int plays(const std::string& path) {
        int n = 0;
        for (const auto& e : audio().eventsOf("play")) n += e.path == path;
        return n;
    }
    bool musicOn() { return audio().isChannelPlaying(foundation::Sound::kMusicChannel); }

    kit_test::Kit kit;
    foundation::AppSettings appSettings{kit.logger};
    foundation::Fonts fonts{kit.fx.engine().platform().renderer(), kit.ctx.screen, kit.logger};
    ui::SheetHandler sheets{kit.logger, kit.fx.storage(), kit.fx.engine().display()};
    std::vector<std::string> printed;
    std::unique_ptr<ui::PopupManager> manager;
};

}  // namespace popup_test
