// Every file that the configuration and the content tables name is in the resource tree:
// the sound section of settings.json, the picture packs, the reward particles with their pop
// sounds and bursts, the reward animations, and the fixed paths the game's code plays or shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "game/content/particle_config.hpp"
#include "game/content/rewards_config.hpp"
#include "game/content/scratch_config.hpp"

namespace {

const std::filesystem::path kRoot = SCRATCH_RESOURCE_DIR;

// A missing file fails the check without ending the test, so the names after it are still checked;
// a folder at the path does not count as a file.
void expectFile(const std::string& path, const std::string& namedBy) {
    EXPECT_TRUE(std::filesystem::is_regular_file(kRoot / path)) << path << " (named by " << namedBy << ")";
}

// With exceptions turned off, a missing or malformed file comes back as a discarded value, which
// is_object() rejects, instead of a throw.
nlohmann::json settings() {
    std::ifstream in(kRoot / "Classes/Config/settings.json");
    return nlohmann::json::parse(in, nullptr, false);
}

TEST(NamedPaths, SoundSectionOfTheSettings) {
    // Kept in a local because sfx and music below are references into it.
    auto s = settings();
    ASSERT_TRUE(s.is_object());
    const auto& sfx = s["sound"]["sfx"];
    std::string base = sfx.value("baseDir", "");
    int named = 0;
    for (auto& [category, sounds] : sfx.items()) {
        // baseDir lies among the categories but holds a plain string; without this skip its value
        // would be checked as if it were a sound file.
        if (category == "baseDir") continue;
        for (auto& [name, file] : sounds.items()) {
            expectFile(base + file.get<std::string>(), "sound category " + category + " / " + name);
            ++named;
        }
    }
    // A floor of 2 + 19 + 20: added sounds pass, while a section that shrinks below it fails even
    // if the files it still names exist.
    EXPECT_GE(named, 41);  // two clicks, nineteen vehicle sounds, twenty voices
    const auto& music = s["sound"]["music"];
    ASSERT_FALSE(music["background"].empty());
    for (const auto& track : music["background"])
        expectFile(music.value("baseDir", "") + track.get<std::string>(), "the music list");
}

TEST(NamedPaths, EveryPackHasItsPictureThumbnailAndSounds) {
    // Copied out with auto: settings() returns a temporary, and a reference into it would dangle
    // after this line.
    auto game = settings()["sound"]["sfx"]["Game"];
    for (const auto& pack : game::ScratchConfig::packs()) {
        for (const auto& image : {game::ScratchConfig::colorImage, game::ScratchConfig::iconImage})
            expectFile("Resource/" + pack.folder + "/" + image.name, pack.name);
        // Only the keys are looked up here; the files behind them are checked by the sound section
        // test, which walks this same table.
        EXPECT_TRUE(game.contains(pack.sound)) << pack.name << " sound " << pack.sound;
        EXPECT_TRUE(game.contains(pack.voice)) << pack.name << " voice " << pack.voice;
    }
}

TEST(NamedPaths, RewardParticlesAndAnimations) {
    game::ParticleConfig config(569);
    const std::string folder = game::ParticleConfig::kFolder;
    for (auto& [key, entry] : config.particles().items()) {
        for (const auto& image : entry["name"])
            expectFile(folder + image.get<std::string>(), "particle " + key);
        expectFile(folder + entry["sound"].get<std::string>(), "particle " + key);
        expectFile(folder + entry["subParticle"]["name"].get<std::string>(), "particle " + key);
    }
    // Reward paths start at the resource root, not at kFolder, and a reward may leave out either
    // field.
    for (auto& [key, reward] : game::RewardsConfig::rewards().items())
        for (const char* field : {"image", "sound"})
            if (reward.contains(field)) expectFile(reward[field].get<std::string>(), "reward " + key);
}

// The list is kept by hand: a path newly used in the code is checked only once it is added here.
TEST(NamedPaths, FilesTheGameNamesInItsCode) {
    for (const char* path :
         {"Resource/Images/Backgrounds/floor.jpg", "Resource/Images/Backgrounds/floor.png",
          "Resource/Images/Extra/brush.png", "Classes/Engine/circle.png", "Classes/Engine/Swipe4.wav",
          "Classes/Engine/spray.wav", "lib/popups/audio/swish2.mp3", "lib/ui/uiConfig.json",
          "lib/configuration/default_state.json", "lib/translation/translations.json",
          "Classes/Config/app.json", "fonts/LilitaOne-Regular.ttf"})
        expectFile(path, "the game's code");
}

}  // namespace
