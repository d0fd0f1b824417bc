// The app's shared values, as one object of typed parts that start-up fills and the screens
// read: the engine's services, the immutable DeviceInfo, the ScreenMetrics that resize updates,
// the Locale, the foundation's modules (the player's values live in UserData) and the few
// hooks through which start-up calls the layers above. Built by the composition root and passed
// by reference; nothing here is global, so every test builds a fresh context.
//
// The layers above own their modules in their own service structs (src/app); the context only
// points at what start-up calls, and nobody casts those pointers back to the module behind.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/audio.hpp"
#include "engine/core/rng.hpp"
#include "engine/engine_fwd.hpp"
#include "engine/native/device_profile.hpp"
#include "engine/native/native_services.hpp"
#include "engine/native/text_to_speech.hpp"
#include "engine/storage/base_dir.hpp"
#include "foundation/config/device_info.hpp"
#include "foundation/config/screen_metrics.hpp"
#include "foundation/log/logger.hpp"
#include "foundation/startup/services.hpp"

namespace foundation {

class Settings;
class AppSettings;
class UserData;
class StateStore;
class Fonts;
class Sound;

// The module-path globals of the original app; start-up sets them once.
struct ModulePaths {
    std::string lib, utilities, configurationDir, configurationLib, engines, scenes;
};

// What start-up calls in the layers above; each points into a service struct of the
// composition root and may be empty in contexts made without that layer.
struct LayerHooks {
    AnalyticsService* analytics = nullptr;
    StatHatService* stathat = nullptr;
    TranslationService* translation = nullptr;
    PopupService* popupManager = nullptr;
    // Builds the ad manager from the ad configuration (the layer above keeps it).
    std::function<void(const nlohmann::json& adConfiguration)> buildAdsManager;
    // Loads the content tables and answers their packageName; UserData::init runs it, since
    // loading the player's data loads the content tables. Empty: no package name.
    std::function<std::string()> loadContentTables;
    // Loads the UI kit, which checks its asset configuration; the popups load it when they are
    // registered. Empty: no kit.
    std::function<void()> loadUiKit;
};

struct AppContext {
    AppContext(engine::Engine& engine, engine::Storage& storage, engine::NativeServices& native,
               const engine::DeviceProfile& profile, Logger& logger);
    ~AppContext();

    engine::Engine& engine;
    engine::Storage& storage;
    engine::NativeServices& native;
    Logger& logger;
    engine::Rng rng;
    // The console, for the few lines the app prints without the logger.
    std::function<void(const std::string&)> print;
    // The audio backend and the speech engine, built by the composition root; declared before
    // the modules that play through them, so they go last. Null in contexts made without them.
    std::unique_ptr<engine::Audio> audio;
    std::unique_ptr<engine::TextToSpeech> textToSpeech;

    // Derived once from the profile when the context is made; never changes.
    const DeviceInfo device;
    ScreenMetrics screen;
    // Starts as the device's; the sound and translation modules may turn it to English.
    Locale locale;
    ModulePaths paths;
    // The content tables' package name (step 7) and this store's package name from the app
    // settings (step 8), or null.
    std::string packageName;
    nlohmann::json pkg;

    // Gives each name the next number of one counter shared by all calls, from 0.
    nlohmann::json enumerate(const std::vector<std::string>& names);
    int enumCounter = 0;

    // Modules of the foundation, made by start-up (settings by the composition root, before).
    std::unique_ptr<Settings> settings;
    std::unique_ptr<AppSettings> appSettings;
    std::unique_ptr<UserData> userData;
    std::unique_ptr<StateStore> state;
    std::unique_ptr<Fonts> fonts;
    std::unique_ptr<Sound> sound;

    LayerHooks layers;
};

}  // namespace foundation
