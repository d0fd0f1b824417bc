// The game's settings.json: whatever the table holds, every getter answers.
#include "foundation/config/settings.hpp"

#include "fuzz_world.hpp"

// Writes the input as the settings file, builds a Settings object over it and calls its getters
// one after another, throwing the results away. Nothing is compared, so a finding here is a crash,
// a sanitizer report or an exception that escapes a getter.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& w = fuzzing::World::get();
    // Written before Settings is built, so the object never meets the file of the previous input.
    fuzzing::put(w.resources() / foundation::Settings::kFile, fuzzing::text(data, size));
    foundation::Settings settings(w.storage(), w.logger(), [](const std::string&) {});
    (void)settings.getImageType();
    (void)settings.getSoundSettings();
    (void)settings.getMusicArray();
    (void)settings.showSplashImage();
    (void)settings.getAdConfiguration();
    (void)settings.getAnalyticsSettings();
    (void)settings.getAdNetwork("SE", w.logger());
    (void)settings.getButtonSettings();
    (void)settings.getFlurryKey();
    (void)settings.getPackageName();
    (void)settings.getObjectsDir();
    (void)settings.getLevels();
    (void)settings.getFrontTiles();
    (void)settings.getItunesAppLink();
    (void)settings.getGoogleAnalyticsIdentifier("test");
    return 0;
}
