// The app's shared values, as one object that start-up fills and every module reads: the
// platform and device flags, the locale, the screen size, the player's data and the loaded
// modules. Built by the composition root and passed by reference; nothing here is global, so
// every test builds a fresh context.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/audio.hpp"
#include "engine/core/rng.hpp"
#include "engine/engine.hpp"
#include "engine/native/device_profile.hpp"
#include "engine/native/native_services.hpp"
#include "engine/native/text_to_speech.hpp"
#include "engine/storage/storage.hpp"
#include "foundation/log/logger.hpp"
#include "foundation/startup/services.hpp"

namespace foundation {

class Settings;
class AppSettings;
class UserData;
class StateStore;
class Fonts;
class Sound;

// A picture descriptor of the content tables: file name and size in content units.
struct ContentImage {
    std::string name;
    int width = 0;
    int height = 0;
    bool operator==(const ContentImage&) const = default;
};

struct AppContext {
    AppContext(engine::Engine& engine, engine::Storage& storage, engine::NativeServices& native,
               engine::DeviceProfile device, Logger& logger);
    ~AppContext();

    engine::Engine& engine;
    engine::Storage& storage;
    engine::NativeServices& native;
    engine::DeviceProfile device;
    Logger& logger;
    engine::Rng rng;
    // The audio backend and the speech engine, built by the composition root; declared before
    // the modules that play through them, so they go last. Null in contexts made without them.
    std::unique_ptr<engine::Audio> audio;
    std::unique_ptr<engine::TextToSpeech> textToSpeech;
    // The console, for the few lines the app prints without the logger.
    std::function<void(const std::string&)> print;

    // Module paths.
    std::string lib, utilities, configurationDir, configurationLib, engines, scenes;

    // Display: pixel height / pixel width of the upright device.
    double aspectRatio = 0;
    double w = 0, h = 0, centerX = 0, centerY = 0;

    // Platform flags; platform is a text or false.
    bool onSimulator = false, oniOS = false, onAmazon = false, onGoogle = false, onAndroid = false;
    bool onOSX = false, onWin = false;
    nlohmann::json platform = false;
    bool oniPad = false, oniPhone4 = false, oniPhone5 = false, oniPhone5s = false, oniPhone6 = false;
    bool oniPhone6Plus = false, onAndroidTablet = false, onTablet = false;
    bool debugEnabled = false;
    std::string localeLanguage, localeLanguageAndCountry;

    // Player data and screen globals.
    bool rateApp = false;
    nlohmann::json packs = nlohmann::json::array();
    int scratchMode = 1;
    int numLaunch = 1;
    double scrollPositionX = 0, scrollPositionY = 0;
    std::string uuid;
    std::string packageName;               // chosen by the content tables
    // Set by the content tables with packs and packageName.
    ContentImage colorImage, iconImage;
    int buttonWidth = 0, buttonHeight = 0;
    std::string googlePackageName, amazonPackageName, applePackageName;
    nlohmann::json pkg;                    // package name for this store, or null
    int scratchId = 1;
    bool hasShowRatePopup = false;
    std::function<void()> particlesStartCallback;

    // Gives each name the next number of one counter shared by all calls, from 0.
    nlohmann::json enumerate(const std::vector<std::string>& names);
    int enumCounter = 0;

    // Modules of the foundation.
    std::unique_ptr<Settings> settings;
    std::unique_ptr<AppSettings> appSettings;
    std::unique_ptr<UserData> userData;
    std::unique_ptr<StateStore> state;
    std::unique_ptr<Fonts> fonts;
    std::unique_ptr<Sound> sound;

    // Modules of the layers above, plugged in by the composition root.
    std::unique_ptr<AnalyticsService> analytics;
    std::unique_ptr<StatHatService> stathat;
    std::unique_ptr<TranslationService> translation;
    std::unique_ptr<AdsService> adsManager;
    std::unique_ptr<PopupService> popupManager;
    std::function<std::unique_ptr<AdsService>(AppContext&, const nlohmann::json& adConfiguration)> makeAdsManager;
    // Publishes the content tables (packs, packageName, colorImage, ...); UserData::init runs it,
    // since loading the player's data loads the content tables. Empty: no packs are published.
    std::function<void(AppContext&)> loadContentTables;
};

}  // namespace foundation
