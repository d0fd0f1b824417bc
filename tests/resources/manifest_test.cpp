// Checks the rendered resource tree against tests/resources/manifest.json (the list next to this
// file): every listed file is there, decodes with the libraries the game itself uses (SDL_image
// and SDL_mixer), and has the promised size and shape, and every effect, voice, loop and music
// track sits at its class's loudness (loudness_meter.hpp); the loops at the game's volume sit just
// over the music, and every vehicle is heard in the band a phone speaker plays. Every failure
// names its file.
//
// Sound is opened on SDL's dummy driver, so no sound card is needed.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include "resources/loudness_meter.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const fs::path kResources{SCRATCH_RESOURCE_DIR};
// tests/resources/manifest.json, found from the tests' data folder (tests/data)
const fs::path kManifest = fs::path(SCRATCH_TEST_DATA).parent_path() / "resources" / "manifest.json";

const json& manifest() {
    static const json loaded = [] {
        std::ifstream in(kManifest);
        return in ? json::parse(in, nullptr, false) : json();
    }();
    return loaded;
}

std::vector<std::string> paths(const char* section) {
    std::vector<std::string> out;
    for (const auto& entry : manifest().value(section, json::array()))
        out.push_back(entry.at("path").get<std::string>());
    return out;
}

// "a/b.png" -> "a/b@2x.png"
std::string doubleSizeName(const std::string& path) {
    const auto dot = path.rfind('.');
    return path.substr(0, dot) + "@2x" + path.substr(dot);
}

bool isDoubleSize(const std::string& path) {
    return path.find("@2x.") != std::string::npos;
}

// The audio device that every sound test decodes through (SDL_mixer converts to its format).
struct Device {
    int rate = 0;
    int channels = 0;
    Uint16 format = 0;
};
Device device;

class AudioEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
        Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
        ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024), 0) << Mix_GetError();
        ASSERT_NE(Mix_QuerySpec(&device.rate, &device.format, &device.channels), 0) << Mix_GetError();
    }
    void TearDown() override {
        Mix_CloseAudio();
        Mix_Quit();
        IMG_Quit();
        SDL_Quit();
    }
};

[[maybe_unused]] ::testing::Environment* const kAudio =
    ::testing::AddGlobalTestEnvironment(new AudioEnvironment);

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
struct ChunkFree {
    void operator()(Mix_Chunk* c) const { Mix_FreeChunk(c); }
};
struct MusicFree {
    void operator()(Mix_Music* m) const { Mix_FreeMusic(m); }
};

// A decoded sound: the first channel's samples at the device's rate.
struct Samples {
    std::vector<int> left;
    double seconds = 0;
    double peakDb = -200;
};

// Decodes a sound file through SDL_mixer, or explains why it cannot.
bool decode(const std::string& path, Samples& out, std::string& why) {
    if (device.format != AUDIO_S16SYS || device.channels < 1) {
        why = "the audio device did not open as 16-bit";
        return false;
    }
    std::unique_ptr<Mix_Chunk, ChunkFree> chunk(Mix_LoadWAV((kResources / path).string().c_str()));
    if (!chunk) {
        why = std::string("does not decode: ") + Mix_GetError();
        return false;
    }
    const auto* data = reinterpret_cast<const std::int16_t*>(chunk->abuf);
    const std::size_t frames = chunk->alen / sizeof(std::int16_t) / static_cast<std::size_t>(device.channels);
    int peak = 0;
    out.left.resize(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        out.left[i] = data[i * static_cast<std::size_t>(device.channels)];
        for (int c = 0; c < device.channels; ++c)
            peak = std::max(
                peak,
                std::abs(static_cast<int>(
                    data[i * static_cast<std::size_t>(device.channels) + static_cast<std::size_t>(c)])));
    }
    out.seconds = static_cast<double>(frames) / device.rate;
    if (peak > 0) out.peakDb = 20.0 * std::log10(peak / 32768.0);
    return true;
}

// True when the last sample runs on into the first no more abruptly than any two neighbouring
// samples inside the sound: a loop played end to start then has no click at the seam.
bool joinsSmoothly(const std::vector<int>& s) {
    if (s.size() < 2) return false;
    int steepest = 0;
    for (std::size_t i = 1; i < s.size(); ++i) steepest = std::max(steepest, std::abs(s[i] - s[i - 1]));
    return std::abs(s.front() - s.back()) <= steepest;
}

// The files are mono (the mixer copies them to both device channels), so one channel is the sound.
std::optional<double> loudnessOf(const Samples& s) {
    std::vector<float> mono(s.left.size());
    std::transform(s.left.begin(), s.left.end(), mono.begin(),
                   [](int v) { return static_cast<float>(v) / 32768.0F; });
    return testing_support::integratedLoudness(mono, device.rate);
}

// Every sound is set by loudness, and none of them may clip.
constexpr double kLoudestPeakDb = -0.1;

TEST(Manifest, IsReadable) {
    ASSERT_TRUE(manifest().is_object()) << kManifest << " is missing or not JSON";
    EXPECT_FALSE(paths("images").empty());
    EXPECT_FALSE(paths("sounds").empty());
    EXPECT_FALSE(paths("loops").empty());
    EXPECT_FALSE(paths("music").empty());
}

TEST(Manifest, ImagesDecodeAtTheirSize) {
    for (const auto& entry : manifest().value("images", json::array())) {
        const auto path = entry.at("path").get<std::string>();
        std::unique_ptr<SDL_Surface, SurfaceFree> image(IMG_Load((kResources / path).string().c_str()));
        if (!image) {
            ADD_FAILURE() << path << ": missing or does not decode: " << IMG_GetError();
            continue;
        }
        EXPECT_EQ(image->w, entry.at("width").get<int>()) << path << ": width";
        EXPECT_EQ(image->h, entry.at("height").get<int>()) << path << ": height";
        if (!entry.contains("transparent")) continue;
        std::unique_ptr<SDL_Surface, SurfaceFree> rgba(
            SDL_ConvertSurfaceFormat(image.get(), SDL_PIXELFORMAT_RGBA32, 0));
        ASSERT_TRUE(rgba) << path << ": " << SDL_GetError();
        const auto alpha = static_cast<const Uint8*>(rgba->pixels)[3];  // the top-left pixel's alpha
        if (entry.at("transparent").get<bool>())
            EXPECT_EQ(alpha, 0) << path << ": the corner should be see-through";
        else
            EXPECT_EQ(alpha, 255) << path << ": the picture should be opaque";
    }
}

TEST(Manifest, EveryImageHasItsDoubleSizeTwin) {
    std::set<std::string> listed;
    for (const auto& entry : manifest().value("images", json::array()))
        listed.insert(entry.at("path").get<std::string>());
    for (const auto& entry : manifest().value("images", json::array())) {
        const auto path = entry.at("path").get<std::string>();
        if (isDoubleSize(path)) continue;
        const auto twin = doubleSizeName(path);
        const auto it = std::find_if(manifest()["images"].begin(), manifest()["images"].end(),
                                     [&](const json& e) { return e.at("path") == twin; });
        if (it == manifest()["images"].end()) {
            ADD_FAILURE() << path << ": no " << twin << " listed";
            continue;
        }
        EXPECT_EQ(it->at("width").get<int>(), 2 * entry.at("width").get<int>()) << twin << ": width";
        EXPECT_EQ(it->at("height").get<int>(), 2 * entry.at("height").get<int>()) << twin << ": height";
    }
    for (const auto& path : listed) {
        if (!isDoubleSize(path)) continue;
        auto base = path;
        base.erase(base.find("@2x."), 3);
        EXPECT_TRUE(listed.count(base)) << path << ": listed without " << base;
    }
}

TEST(Manifest, SoundsDecodeShortAndUnclipped) {
    for (const auto& path : paths("sounds")) {
        Samples s;
        std::string why;
        if (!decode(path, s, why)) {
            ADD_FAILURE() << path << ": " << why;
            continue;
        }
        EXPECT_GE(s.seconds, 0.03) << path << ": too short";
        EXPECT_LE(s.seconds, 4.0) << path << ": too long for an effect";
        EXPECT_LE(s.peakDb, kLoudestPeakDb) << path << ": clips";
    }
}

// One loudness per class, so a voice is as loud as the vehicle after it and a vehicle is heard
// over the music; a sound added or redone outside its window breaks the balance and fails here.
TEST(Manifest, SoundsSitAtTheirClassLoudness) {
    const json targets = manifest().value("loudness", json::object());
    const double window = targets.value("window", 0.0);
    ASSERT_GT(window, 0.0) << "the manifest names no loudness window";
    ASSERT_TRUE(targets.contains("effect") && targets.contains("voice") && targets.contains("music") &&
                targets.contains("loop"));
    EXPECT_LE(targets["music"].get<double>(), targets["effect"].get<double>() - 8.0)
        << "the music must sit well under the effects";

    std::vector<std::pair<std::string, std::string>> files;  // path, class
    for (const auto& entry : manifest().value("sounds", json::array()))
        files.emplace_back(entry.at("path").get<std::string>(), entry.value("class", std::string()));
    for (const auto& path : paths("music")) files.emplace_back(path, "music");
    for (const auto& path : paths("loops")) files.emplace_back(path, "loop");
    ASSERT_FALSE(files.empty());

    for (const auto& [path, kind] : files) {
        if (!targets.contains(kind) || !targets[kind].is_number()) {
            ADD_FAILURE() << path << ": no loudness target for class \"" << kind << "\"";
            continue;
        }
        Samples s;
        std::string why;
        if (!decode(path, s, why)) {
            ADD_FAILURE() << path << ": " << why;
            continue;
        }
        const auto lufs = loudnessOf(s);
        if (!lufs) {
            ADD_FAILURE() << path << ": silent";
            continue;
        }
        EXPECT_NEAR(*lufs, targets[kind].get<double>(), window)
            << path << ": " << kind << " loudness in LUFS";
    }
}

// The decoded file's loudness, or a failure naming it.
std::optional<double> measured(const std::string& path, bool band = false) {
    Samples s;
    std::string why;
    if (!decode(path, s, why)) {
        ADD_FAILURE() << path << ": " << why;
        return std::nullopt;
    }
    std::vector<float> mono(s.left.size());
    std::transform(s.left.begin(), s.left.end(), mono.begin(),
                   [](int v) { return static_cast<float>(v) / 32768.0F; });
    auto lufs = band ? testing_support::bandLoudness(mono, device.rate, 300, 6000)
                     : testing_support::integratedLoudness(mono, device.rate);
    if (!lufs) ADD_FAILURE() << path << ": silent";
    return lufs;
}

// The scratching loop plays at volume 0.3 over the music: it must be heard, not under the music,
// nor more than 6 dB over it.
TEST(Manifest, LoopsAtTheirVolumeSitJustOverTheMusic) {
    const double down = 20 * std::log10(0.3);
    for (const auto& loop : paths("loops")) {
        const auto l = measured(loop);
        for (const auto& track : paths("music")) {
            const auto m = measured(track);
            if (!l || !m) continue;
            EXPECT_GE(*l + down, *m) << loop << " at 0.3 is under " << track;
            EXPECT_LE(*l + down, *m + 6) << loop << " at 0.3 drowns " << track;
        }
    }
}

// A phone speaker plays little below 300 Hz: what a vehicle sound has between 300 Hz and 6 kHz is
// what the child hears of it after its name, and it must not be more than 6 dB under the median
// spoken name there.
TEST(Manifest, VehiclesAreHeardOnAPhoneSpeaker) {
    std::vector<std::string> vehicles;
    std::vector<double> voices;
    for (const auto& entry : manifest().value("sounds", json::array())) {
        const auto path = entry.at("path").get<std::string>();
        if (!path.starts_with("Resource/Sounds/Game/")) continue;
        if (entry.value("class", "") == "voice") {
            if (auto v = measured(path, true)) voices.push_back(*v);
        } else {
            vehicles.push_back(path);
        }
    }
    ASSERT_GE(voices.size(), 19u);
    ASSERT_GE(vehicles.size(), 19u);
    std::sort(voices.begin(), voices.end());
    const double median = voices.size() % 2 ? voices[voices.size() / 2]
                                            : (voices[voices.size() / 2 - 1] + voices[voices.size() / 2]) / 2;
    for (const auto& path : vehicles) {
        if (auto v = measured(path, true)) {
            EXPECT_GE(*v, median - 6) << path << " between 300 Hz and 6 kHz";
        }
    }
}

TEST(Manifest, LoopsRepeatWithoutASeam) {
    for (const auto& path : paths("loops")) {
        Samples s;
        std::string why;
        if (!decode(path, s, why)) {
            ADD_FAILURE() << path << ": " << why;
            continue;
        }
        EXPECT_GE(s.seconds, 0.5) << path << ": too short to loop";
        EXPECT_LE(s.seconds, 4.0) << path << ": too long";
        EXPECT_LE(s.peakDb, kLoudestPeakDb) << path << ": clips";
        EXPECT_TRUE(joinsSmoothly(s.left)) << path << ": the end jumps to the start with a click";
    }
}

TEST(Manifest, MusicStreamsAndLoops) {
    for (const auto& path : paths("music")) {
        std::unique_ptr<Mix_Music, MusicFree> music(Mix_LoadMUS((kResources / path).string().c_str()));
        if (!music) {
            ADD_FAILURE() << path << ": missing or does not stream: " << Mix_GetError();
            continue;
        }
        const double seconds = Mix_MusicDuration(music.get());
        EXPECT_GE(seconds, 20.0) << path << ": shorter than a background track";
        EXPECT_LE(seconds, 40.0) << path << ": longer than a background track";
        Samples s;
        std::string why;
        if (!decode(path, s, why)) {
            ADD_FAILURE() << path << ": " << why;
            continue;
        }
        EXPECT_TRUE(joinsSmoothly(s.left)) << path << ": the end jumps to the start with a click";
    }
}

// Every picture and sound in the tree is one the manifest knows about, so a renamed or stray
// file is noticed. The vehicle picture folders are listed file by file above and skipped here.
TEST(Manifest, ListsEveryMediaFileInTheTree) {
    std::set<std::string> listed;
    for (const char* section : {"images", "sounds", "loops", "music"})
        for (const auto& path : paths(section)) listed.insert(path);
    const std::set<std::string> media{".png", ".jpg", ".mp3", ".wav", ".ogg"};
    ASSERT_TRUE(fs::is_directory(kResources)) << kResources;
    for (const auto& file : fs::recursive_directory_iterator(kResources)) {
        if (!file.is_regular_file() || !media.count(file.path().extension().string())) continue;
        const auto relative = file.path().lexically_relative(kResources).generic_string();
        if (relative.rfind("Resource/Scratch", 0) == 0) continue;
        EXPECT_TRUE(listed.count(relative)) << relative << ": in the tree but not in the manifest";
    }
}

// The UI kit's configuration names every icon the screens and popups ask for, and each of them
// is a rendered image.
TEST(Manifest, UiConfigurationNamesRenderedIcons) {
    std::ifstream in(kResources / "lib/ui/uiConfig.json");
    ASSERT_TRUE(in) << "lib/ui/uiConfig.json is missing";
    const json config = json::parse(in, nullptr, false);
    ASSERT_TRUE(config.is_object()) << "lib/ui/uiConfig.json is not JSON";
    const auto base = config.value("baseDir", std::string());
    const std::set<std::string> listed = [] {
        std::set<std::string> s;
        for (const auto& path : paths("images")) s.insert(path);
        return s;
    }();
    struct Names {
        const char* section;
        std::vector<std::string> names;
    };
    const std::vector<Names> wanted{
        {"icon_bg", {"blue", "yellow", "grey", "red", "shadow", "circle_small"}},
        {"icon_fg", {"play", "settings", "star", "star_shadow", "arrow_left", "close", "tick", "puzzle"}},
    };
    for (const auto& [section, names] : wanted) {
        const auto table = config.value(section, json::object());
        for (const auto& name : names) {
            if (!table.contains(name)) {
                ADD_FAILURE() << "lib/ui/uiConfig.json: " << section << " has no \"" << name << "\"";
                continue;
            }
            const auto path = base + table.at(name).get<std::string>();
            EXPECT_TRUE(listed.count(path))
                << section << "." << name << ": " << path << " is not a rendered image";
        }
    }
}

}  // namespace
