// Hostile files in every reader, as a hostile user or a broken disk would leave them: each row
// is a fixture and its outcome. Where the runner stops, it stops with exit code 2 and one line;
// where the app runs on, it says so once and carries on with the defaults. Runs under ASan and
// UBSan in CI, so an overflow or a runaway allocation fails the row.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/storage/folder_lock.hpp"
#include "foundation/persistence/state.hpp"
#include "runner_process.hpp"
#include "support/app_harness.hpp"

namespace {

using testing_support::runGame;

namespace fs = std::filesystem;

// The stream is a temporary, so it is flushed and closed at the end of the statement and the next
// line can already read the file. Existing content is replaced. The parent folder must be there
// first, since ofstream creates files but not folders.
void put(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// Brackets are balanced, so deep(3) is "[[[]]]", well-formed JSON whose one oddity is its depth.
// At the 100000 levels used below that makes 200000 bytes, far under the 4 MB limit for the
// player's files, so size cannot be what gets it refused.
std::string deep(int levels) {
    return std::string(levels, '[') + std::string(levels, ']');
}

// A PNG signature and header chunk that claim a size, and nothing else.
std::string pngClaiming(uint32_t width, uint32_t height) {
    // PNG stores its numbers with the high byte first: 20000 is 0x4E20 and becomes the bytes 00 00
    // 4E 20. Each cast keeps the low eight bits of the shifted value.
    auto be32 = [](uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    };
    // The chunk length 13 is four bytes of width, four of height and the five that follow. Those
    // five contain zero bytes, so their string needs its explicit length, or it would end at the
    // first zero. The last four bytes fill the checksum's place with zero and are not a real
    // checksum.
    return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + "IHDR" + be32(width) + be32(height) +
           std::string("\x08\x06\x00\x00\x00", 5) + be32(0);
}

TEST(HostileFiles, TheRunnerStopsWithExitTwoAndOneLine) {
    testing_support::TempDir dir;
    const fs::path d = dir.path();
    fs::create_directories(d / "folder");
    ASSERT_EQ(::mkfifo((d / "pipe").c_str(), 0644), 0);
    put(d / "deep.json", deep(100000));
    put(d / "huge-screen.json", R"({"pixels": {"width": 8000, "height": 8000}})");
    put(d / "wide-screen.json", R"({"pixels": {"width": 1, "height": 65536}})");
    put(d / "long.jsonl", "{\"at\": 1e12, \"system\": \"resume\"}\n");
    put(d / "resize.jsonl", "{\"at\": 10, \"resize\": {\"width\": 16384, \"height\": 16384}}\n");
    const std::string data = " --data-dir " + (d / "data").string();
    struct Row {
        std::string args;
        std::string line;
    };
    const Row rows[] = {
        {"--device " + (d / "folder").string(),
         "device profile: cannot read " + (d / "folder").string() + ": it is a folder"},
        {"--device " + (d / "pipe").string(),
         "device profile: cannot read " + (d / "pipe").string() + ": it is a named pipe"},
        {"--device /dev/zero", "device profile: cannot read /dev/zero: it is a device"},
        {"--device " + (d / "deep.json").string(),
         (d / "deep.json").string() + ": nested deeper than 256 levels"},
        {"--device " + (d / "huge-screen.json").string(),
         "'pixels': 8000 by 8000 is more than a screen can be"},
        {"--device " + (d / "wide-screen.json").string(),
         "'pixels.height': expected a whole number of pixels from 1 to 8192"},
        {"--script " + (d / "folder").string(),
         "script: cannot read " + (d / "folder").string() + ": it is a folder"},
        {"--script " + (d / "pipe").string(),
         "script: cannot read " + (d / "pipe").string() + ": it is a named pipe"},
        {"--script /dev/zero", "script: cannot read /dev/zero: it is a device"},
        {"--script " + (d / "long.jsonl").string(), "script line 1: \"at\" is more than a day"},
        {"--script " + (d / "resize.jsonl").string(),
         "script line 1: resize needs whole width and height within 8192"},
        {"--run-ms 1e12", "--run-ms takes a number of milliseconds, at most a day"},
        // A second run on a folder another run holds (here: this test).
        {"--run-ms 1 --data-dir " + (d / "held").string(),
         "the data folder " + (d / "held").string() + " is in use by another run of the game"},
        // A lock that cannot be taken at all stops the run just the same.
        {"--run-ms 1 --data-dir " + (d / "lock-folder").string(),
         "cannot lock " + (d / "lock-folder/.lock").string() +
             ": Is a directory; the game runs only with its data folder locked"},
        {"--run-ms 1 --data-dir " + (d / "lock-link").string(),
         "cannot lock " + (d / "lock-link/.lock").string() +
             ": Too many levels of symbolic links; the game runs only with its data folder locked"},
    };
    fs::create_directories(d / "held");
    fs::create_directories(d / "lock-folder/.lock");
    fs::create_directories(d / "lock-link");
    fs::create_symlink(d / "lock-link/gone", d / "lock-link/.lock");
    engine::FolderLockFailure failure;
    const auto held = engine::lockFolder(d / "held", &failure);
    ASSERT_TRUE(held) << failure.message;
    for (const Row& row : rows) {
        const bool ownData = row.args.find("--data-dir") != std::string::npos;
        auto [code, out] = runGame("--headless " + row.args + (ownData ? "" : data));
        EXPECT_EQ(code, 2) << row.args << "\n" << out;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << row.args << "\n" << out;
        EXPECT_EQ(out.rfind("scratch-game: ", 0), 0u) << out;
        EXPECT_NE(out.find(row.line), std::string::npos) << row.args << "\n" << out;
    }
}

TEST(HostileFiles, TheRunnerRunsOnWithOneWarning) {
    testing_support::TempDir dir;
    const fs::path d = dir.path();
    put(d / "typo.json", R"({"pixles": {"width": 750, "height": 1334}})");
    // Inside the bounds, but its content area is 2000 times as long as it is wide.
    put(d / "narrow.json", R"({"pixels": {"width": 1, "height": 2000}})");
    const std::string data = " --run-ms 100 --data-dir " + (d / "data").string();
    struct Row {
        std::string args;
        std::string line;  // exactly once; empty: no warning at all
    };
    const Row rows[] = {
        {"--device " + (d / "typo.json").string(),
         "device profile field 'pixles' is not one it knows; ignored"},
        {"--device " + (d / "narrow.json").string(), ""},
        {"--screenshot /dev/full", "cannot write the screenshot to /dev/full"},
        {"--screenshot /proc/no-such-folder/shot.png", "cannot write /proc/no-such-folder/shot.png"},
        // The atomic rename would put a file where the pipe was.
        {"--dump-tree " + (d / "pipe").string(),
         "cannot write the tree dump to " + (d / "pipe").string() + ": it is not a regular file"},
        {"--dump-tree " + d.string(),
         "cannot write the tree dump to " + d.string() + ": it is not a regular file"},
    };
    ASSERT_EQ(::mkfifo((d / "pipe").c_str(), 0644), 0);
    for (const Row& row : rows) {
        auto [code, out] = runGame("--headless " + row.args + data);
        EXPECT_EQ(code, 0) << row.args << "\n" << out;
        if (row.line.empty()) continue;
        size_t count = 0;
        for (size_t at = out.find(row.line); at != std::string::npos; at = out.find(row.line, at + 1))
            ++count;
        EXPECT_EQ(count, 1u) << row.args << "\n" << out;
    }
    EXPECT_TRUE(fs::is_fifo(d / "pipe"));
}

// A disk that fills while a screenshot is written leaves the older screenshot as it was, not
// the first part of a new one (the file size limit stands in for the full disk).
TEST(HostileFiles, AFullDiskLeavesTheOldScreenshot) {
    testing_support::TempDir dir;
    const fs::path shot = dir.path() / "shot.png";
    auto [code, out] = runGame("--headless --run-ms 100 --data-dir " + (dir.path() / "data").string() +
                               " --screenshot " + shot.string());
    ASSERT_EQ(code, 0) << out;
    std::ifstream in(shot, std::ios::binary);
    const std::string old((std::istreambuf_iterator<char>(in)), {});
    // 8 blocks of 512 bytes: the player's files fit, a screenshot does not.
    ASSERT_GT(old.size(), 8u * 512);
    const std::string cmd = "trap '' XFSZ; ulimit -f 8; " + std::string(SCRATCH_GAME_BIN) +
                            " --headless --run-ms 100 --data-dir " + (dir.path() / "data").string() +
                            " --screenshot " + shot.string() + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string full;
    char buf[512];
    while (fgets(buf, sizeof buf, p)) full += buf;
    EXPECT_EQ(WEXITSTATUS(pclose(p)), 0) << full;
    std::ifstream after(shot, std::ios::binary);
    const std::string now((std::istreambuf_iterator<char>(after)), {});
    EXPECT_TRUE(now == old) << now.size() << " bytes where " << old.size() << " were";
    EXPECT_NE(full.find("cannot write the screenshot to " + shot.string()), std::string::npos) << full;
    EXPECT_EQ(full.find("screenshot written"), std::string::npos) << full;
}

// The readers of the player's files and of the resource tree, in a running app: one line
// naming the trouble, and the app starts on its defaults.
TEST(HostileFiles, EveryReaderSaysOnceAndStartsOnTheDefaults) {
    // A row is laid down by `plant` before the launch, and `check` runs while the app is still up.
    // The members with defaults come last so that a row can stop after `line`.
    struct Row {
        const char* name;
        std::function<void(const fs::path& data, const fs::path& resources)> plant;
        std::string line;
        const char* keptAs = nullptr;                   // relative to the data folder
        const char* untouched = nullptr;                // relative to the data folder: still as planted
        std::function<void(app::GameApp&)> check = {};  // the default the app went on with
    };
    // The resource tree's settings.json with one key replaced.
    auto settingsWith = [](const fs::path& res, const char* key, const nlohmann::json& value) {
        // The table is read whole and written back with one value changed, so the other settings
        // stay valid and the complaint can be traced to that key. Parsing has finished before
        // put() truncates the same file.
        std::ifstream in(res / "Classes/Config/settings.json");
        auto table = nlohmann::json::parse(in);
        table[key] = value;
        put(res / "Classes/Config/settings.json", table.dump());
    };
    // 5 << 20 is 5242880 bytes, the 5.0 MB of the expected line, against a limit of 4.0 MB.
    const std::string big(5 << 20, ' ');
    const Row rows[] = {
        {"deep data.json", [](auto& data, auto&) { put(data / "documents/data.json", deep(100000)); },
         "data.json does not decode; kept as data.json.bad", "documents/data.json.bad"},
        {"deep state.json",
         [](auto& data, auto&) { put(data / "application-support/state.json", deep(100000)); },
         "state.json does not decode; kept as state.json.bad", "application-support/state.json.bad"},
        {"data.json as a pipe",
         [](auto& data, auto&) { ::mkfifo((data / "documents/data.json").c_str(), 0644); },
         "data.json: it is a named pipe", nullptr, "documents/data.json"},
        {"data.json of 5 MB", [&big](auto& data, auto&) { put(data / "documents/data.json", big); },
         "data.json: 5.0 MB is more than the 4.0 MB such a file may be", nullptr, "documents/data.json"},
        {"state.json as a link to /dev/zero",
         [](auto& data, auto&) { fs::create_symlink("/dev/zero", data / "application-support/state.json"); },
         "refusing the name \"state.json\": it leads through a link outside the application support folder"},
        {"deep settings.json",
         [](auto&, auto& res) { put(res / "Classes/Config/settings.json", deep(100000)); },
         "Couldn't parse settings.json"},
        {"deep app.json", [](auto&, auto& res) { put(res / "Classes/Config/app.json", deep(100000)); },
         "app.json: nested deeper than 256 levels"},
        {"deep translations.json",
         [](auto&, auto& res) { put(res / "lib/translation/translations.json", deep(100000)); },
         "translations.json: nested deeper than 256 levels"},
        {"default_state.json that does not decode",
         [](auto&, auto& res) { put(res / "lib/configuration/default_state.json", "{\"music\": tr"); },
         "default_state.json does not decode; using the built-in defaults (music and sound on)", nullptr,
         nullptr,
         [](app::GameApp& game) {
             EXPECT_EQ(game.ctx().state->get("sound"), true);
             EXPECT_EQ(game.ctx().state->get("music"), true);
         }},
        {"state.json of the wrong kinds",
         [](auto& data, auto&) {
             // Two values have the wrong kind and numLaunch is good. The check below expects music
             // to fall back to true while numLaunch goes from 4 to 5, so one bad value must not
             // cost the player the others.
             put(data / "application-support/state.json", R"({"music": "loud", "uuid": 7, "numLaunch": 4})");
         },
         "[state] music is not a flag; using the default", nullptr, nullptr,
         [](app::GameApp& game) {
             EXPECT_EQ(game.ctx().state->get("music"), true);
             EXPECT_EQ(game.ctx().state->get("numLaunch"), 5);
         }},
        {"settings.json of the wrong kinds", [&](auto&, auto& res) { settingsWith(res, "imageType", 7); },
         "settings.json: imageType is not a text; using the default"},
        {"app.json of the wrong kinds",
         [](auto&, auto& res) {
             put(res / "Classes/Config/app.json", R"({"kids_game": "yes", "type": "scratch"})");
         },
         "app settings: kids_game is not a flag; using the default"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets its own copy of the resource tree and its own data folder, so a planted
        // file neither alters the source tree nor reaches the next row.
        testing_support::TempDir resources;
        fs::copy(SCRATCH_RESOURCE_DIR, resources.path(), fs::copy_options::recursive);
        testing_support::AppHarness harness;
        // The app has not run yet, so the folders that the plants write into have to be made here.
        for (const char* sub : {"documents", "application-support", "temporary"})
            fs::create_directories(harness.dataDir() / sub);
        row.plant(harness.dataDir(), resources.path());
        // Takes the type and size of the planted file, to compare before and after the run.
        // symlink_status does not follow a link, and the size is asked of regular files alone
        // because a pipe has none. For a row without `untouched` the name "none" stands in, and
        // the result is not compared.
        auto planted = [&] {
            std::error_code ec;
            const auto file = harness.dataDir() / (row.untouched ? row.untouched : "none");
            return std::pair(fs::symlink_status(file, ec).type(),
                             fs::is_regular_file(file, ec) ? fs::file_size(file, ec) : 0);
        };
        const auto before = planted();
        app::RunOptions options;
        options.resources = resources.path();
        auto* game = harness.launch(options);
        ASSERT_NE(game, nullptr);
        game->advance(200);
        if (row.check) row.check(*game);
        // Quitting comes before the lines are counted, so a warning repeated during shutdown would
        // also break the count of one. It comes after `check`, which needs the running game.
        harness.quit();
        EXPECT_EQ(harness.linesWith(row.line).size(), 1u) << row.line;
        if (row.untouched) {
            EXPECT_EQ(planted(), before) << row.untouched;
        }
        if (row.keptAs) {
            EXPECT_TRUE(fs::exists(harness.dataDir() / row.keptAs)) << row.keptAs;
        }
    }
}

// An image that claims more pixels than a picture may have is refused from its header: no
// decoding, no texture.
TEST(HostileFiles, HugeImagesAreRefusedFromTheirHeader) {
    testing_support::AppHarness harness;
    auto* game = harness.launch();
    ASSERT_NE(game, nullptr);
    const fs::path dir = harness.dataDir() / "temporary";
    struct Row {
        const char* file;
        std::string bytes;
        std::string line;
    };
    // 65535 times 65535 is 4294836225, which no longer fits a signed 32-bit integer, so a size
    // check multiplying in int would overflow. The last row has a .png name over GIF bytes: the
    // content decides, not the extension.
    const Row rows[] = {
        {"twenty-thousand.png", pngClaiming(20000, 20000),
         "claims 20000 by 20000 pixels, more than an image may be"},
        {"squared.png", pngClaiming(65535, 65535), "claims 65535 by 65535 pixels, more than an image may be"},
        {"fake.png", "GIF89a and then some", "it is not a PNG or JPEG image"},
    };
    auto& renderer = game->engine().platform().renderer();
    for (const Row& row : rows) {
        put(dir / row.file, row.bytes);
        // Both calls must refuse the file, yet one line is expected after the two of them, so the
        // second refusal has to be silent.
        EXPECT_FALSE(renderer.decodeImage(dir / row.file)) << row.file;
        EXPECT_FALSE(renderer.imageSize(dir / row.file)) << row.file;
        EXPECT_EQ(harness.linesWith(row.line).size(), 1u) << row.file;
    }
    harness.quit();
}

}  // namespace

namespace {

// The capture key held down all session must not fill the disk: the newest ten captures stay,
// numbered on across runs, and nothing else in the folder is touched.
TEST(HostileFiles, TheCaptureKeyKeepsTheNewestTen) {
    testing_support::AppHarness harness;
    auto* game = harness.launch();
    ASSERT_NE(game, nullptr);
    const fs::path dir = harness.dataDir() / "temporary";
    // The older capture sets where numbering goes on: the first press makes capture-8. It is also
    // the oldest, so it is among those dropped.
    put(dir / "capture-7.png", "an older run's");
    put(dir / "capture-x.png", "not ours");
    put(dir / "notes.txt", "not ours");
    // Goes through harness.game() instead of the pointer above, because the second launch below
    // replaces the game. A capture is taken when the key is released.
    auto press = [&](int times) {
        for (int i = 0; i < times; ++i) harness.game().engine().dispatchKey({"c", engine::KeyPhase::Up});
    };
    // Lists the whole folder, so a stray or missing file fails the comparison too. Directory order
    // is unspecified, hence the sort; expected() sorts its names the same way, as text.
    auto captures = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    auto expected = [](int from, int to) {
        std::vector<std::string> names = {"capture-x.png", "notes.txt"};
        for (int n = from; n <= to; ++n) names.push_back("capture-" + std::to_string(n) + ".png");
        std::sort(names.begin(), names.end());
        return names;
    };
    // 25 presses after capture-7 make 8 to 32, of which the newest ten are 23 to 32. After the
    // relaunch one more press makes 33 and pushes out 23.
    press(25);
    EXPECT_EQ(captures(), expected(23, 32));
    ASSERT_NE(harness.launch(), nullptr);
    press(1);
    EXPECT_EQ(captures(), expected(24, 33));
    harness.quit();
}

}  // namespace

namespace {

// A font is a name in the resource fonts folders, never a path: a path (absolute, through "..",
// or a pipe that would hang the first text) draws in the default font, with one line.
TEST(HostileFiles, AFontNameIsNeverOpenedAsAPath) {
    testing_support::AppHarness harness;
    auto* game = harness.launch();
    ASSERT_NE(game, nullptr);
    const fs::path dir = harness.dataDir() / "temporary";
    // A real, readable font placed outside the fonts folders and under another name. If its path
    // were opened, the text would come out in Lilita's width and not in the fallback's.
    fs::copy_file(fs::path(SCRATCH_RESOURCE_DIR) / "fonts/LilitaOne-Regular.ttf", dir / "Elsewhere.ttf");
    ASSERT_EQ(::mkfifo((dir / "pipe.ttf").c_str(), 0644), 0);
    auto& renderer = game->engine().platform().renderer();
    // The width of one fixed text at one size serves as a fingerprint of the font that was really
    // used.
    auto width = [&](const std::string& font) {
        return renderer.measureText("Hello, wide world", engine::TextStyle{.font = font, .size = 40}).width;
    };
    const double lilita = width("LilitaOne-Regular");
    const double fallback = width("DejaVuSans");
    // If the two fonts measured alike, the comparisons below would pass whichever font was drawn,
    // so the test stops here.
    ASSERT_NE(lilita, fallback);
    struct Row {
        std::string font;
    };
    // The second name is the same file reached by climbing: lexically_relative("/") drops the
    // leading slash so that the path can follow "../../". It leaves out the extension, as the
    // plain font names above do.
    const Row rows[] = {{(dir / "Elsewhere.ttf").string()},
                        {"../../" + (dir / "Elsewhere").lexically_relative("/").string()},
                        {(dir / "pipe.ttf").string()}};
    for (const Row& row : rows) {
        // Measured twice on purpose: the second use must give the fallback again without adding a
        // second line.
        EXPECT_EQ(width(row.font), fallback) << row.font;
        EXPECT_EQ(width(row.font), fallback) << row.font;
        EXPECT_EQ(harness.linesWith("refusing the font name \"" + row.font + "\"").size(), 1u) << row.font;
    }
    harness.quit();
}

}  // namespace

namespace {

// Launch counts at the largest number each file keeps stay there, launch after launch, with
// one line each: no wrap to 2, no overflow (UBSan would stop the run), no fresh-install count.
TEST(HostileFiles, LaunchCountsAtTheLargestStayThere) {
    testing_support::AppHarness harness;
    for (const char* sub : {"documents", "application-support"})
        fs::create_directories(harness.dataDir() / sub);
    // The two files have different ceilings: 2147483647 is the largest signed 32-bit number and
    // 9223372036854775807 the largest signed 64-bit one. Adding one to either would overflow its
    // type.
    put(harness.dataDir() / "documents/data.json", R"({"numLaunch": 2147483647, "uuid": "u"})");
    put(harness.dataDir() / "application-support/state.json",
        R"({"numLaunch": 9223372036854775807, "uuid": "u"})");
    // The second round starts from what the first one wrote back, so it shows that the saved value
    // is still accepted. The harness keeps its lines across launches, so the expected count equals
    // the launch number: one, then two.
    for (int launch = 1; launch <= 2; ++launch) {
        ASSERT_NE(harness.launch(), nullptr);
        harness.quit();
        std::ifstream data(harness.dataDir() / "documents/data.json");
        std::ifstream state(harness.dataDir() / "application-support/state.json");
        EXPECT_EQ(nlohmann::json::parse(data)["numLaunch"], 2147483647);
        EXPECT_EQ(nlohmann::json::parse(state)["numLaunch"], 9223372036854775807LL);
        EXPECT_EQ(
            harness
                .linesWith("data.json: numLaunch has reached the largest count kept; it stays at 2147483647")
                .size(),
            static_cast<size_t>(launch));
        // The number at the end keeps this text from matching the data.json line, which ends in
        // 2147483647.
        EXPECT_EQ(
            harness.linesWith("numLaunch has reached the largest count kept; it stays at 9223372036854775807")
                .size(),
            static_cast<size_t>(launch));
    }
}

}  // namespace
