// The developer-device test, the table dump, URL encoding, the configuration reader, FileHelper
// (with hostile names from downloaded catalogues) and the template's system information.
#include "foundation/util/helpers.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/platform/headless/recording_native_services.hpp"
#include "foundation/config/settings.hpp"
#include "foundation/persistence/file_helper.hpp"
#include "foundation/startup/app_context.hpp"
#include "foundation/startup/system_info.hpp"
#include "support/engine_fixture.hpp"

namespace foundation {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Joins the fixture's engine and data directory to a resource tree made for the test. Log texts
// and printed lines are collected in vectors, so tests can check what was reported as well as what
// was returned.
class HelpersTest : public ::testing::Test {
  protected:
    HelpersTest() {
        // The level must be DEBUG, or the debug lines some tests count would be filtered out.
        logger.init({{"log_levels", {{"global", Logger::DEBUG}}}});
        ctx.print = [this](const std::string& line) { printed.push_back(line); };
        // The folders are made here because put does not create a missing parent.
        fs::create_directories(resources.path() / "Classes/Config");
        fs::create_directories(resources.path() / "configuration");
    }
    // Settings read from a resource tree of the test's own.
    void useSettings(const json& table) {
        put(resources.path() / "Classes/Config/settings.json", table.dump());
        // Built after the file is written, and replaced on each call, so one test can go through
        // several settings.
        ctx.settings = std::make_unique<Settings>(storage, logger);
    }
    // The parent folder must exist, since an ofstream creates none and does not throw by default.
    // The stream closes with the statement, so the text can be read back at once.
    static void put(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }
    // Counts the logged texts that contain both parts. The default empty b is found in every text,
    // so it adds no condition, and a text counts once however often a part occurs in it.
    int lines(const std::string& a, const std::string& b = "") const {
        int n = 0;
        for (const auto& l : logged) n += l.find(a) != std::string::npos && l.find(b) != std::string::npos;
        return n;
    }
    fs::path docs() const { return fx.dataDir() / "documents"; }

    testing_support::EngineFixture fx;
    testing_support::TempDir resources;
    // Members are built in the order they are declared, so resources and fx must stand above this
    // one. In the same way the logger's callback needs logged above it.
    engine::Storage storage{engine::StorageDirs::forDataDir(resources.path(), fx.dataDir()), fx.log()};
    engine::RecordingNativeServices native{fx.engine().completions()};
    std::vector<std::string> logged, printed;
    Logger logger{[this](const std::string& text) { logged.push_back(text); }};
    AppContext ctx{fx.engine(), storage, native, *engine::DeviceProfile::builtIn("google-phone"), logger};
    FileHelper files{storage, logger, [this](const std::string& line) { printed.push_back(line); }};
};

// The rows cover an identifier at any place in the list, entries of other types, and a setting
// that is a text or absent.
TEST_F(HelpersTest, IsDebugDeviceComparesWithTheConfiguredIdentifiers) {
    const std::string me = ctx.device.profile.deviceId;
    ASSERT_FALSE(me.empty());
    struct Case {
        json ids;
        std::string device;
        bool expected;
    } cases[] = {
        {json::array(), me, false},
        {{me}, me, true},
        {{"0123456789abcdef", me}, me, true},
        {{"0123456789abcdef"}, me, false},
        {{5, nullptr, me}, me, true},  // entries that are not texts never match
        {{""}, "", false},             // a device without an identifier is no developer device
        {"not a list", me, false},
        {nullptr, me, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ids.dump());
        // The null row stands for an absent key, so its settings hold a different key instead of
        // developerDeviceIds.
        useSettings(c.ids.is_null() ? json{{"app", {}}} : json{{"developerDeviceIds", c.ids}});
        logged.clear();
        EXPECT_EQ(helpers::isDebugDevice(c.device, ctx.settings.get(), logger), c.expected);
    }
    // One DEBUG line per comparison, with the device's identifier only.
    useSettings({{"developerDeviceIds", {"0123456789abcdef", "fedcba9876543210"}}});
    // Drops what the rows above and the reading of the settings have logged, so that the count
    // below belongs to one call.
    logged.clear();
    EXPECT_FALSE(helpers::isDebugDevice(me, ctx.settings.get(), logger));
    // Two configured identifiers and no match mean two comparisons, hence two lines. The next
    // check makes sure the configured identifiers themselves stay out of the log.
    EXPECT_EQ(lines("[HELPER] isDebugDevice", me), 2);
    EXPECT_EQ(lines("0123456789abcdef") + lines("fedcba9876543210"), 0);
    // Missing settings mean the same as no match, so the helper may be called before they are
    // loaded.
    EXPECT_FALSE(helpers::isDebugDevice(me, nullptr, logger));
}

TEST(ConvertToString, DumpsTablesWithQuotedStringsAndNestedIndentation) {
    // A fixed text for a table's identity makes the expected dump predictable. It appears before
    // the opening brace of a nested table.
    const IdentityFn id = [](const json&) { return std::string("T"); };
    // A value that is not a table is printed plainly after the prefix, without quotes or escapes.
    // Quoting applies to texts inside a table.
    EXPECT_EQ(helpers::convertToString("plain \"text\"", "  ", id), "  plain \"text\"");
    EXPECT_EQ(helpers::convertToString(3, "", id), "3");
    // A quote and a backslash each get a backslash in front, and a newline becomes a backslash
    // followed by a real line break, so one entry can span two lines.
    EXPECT_EQ(helpers::convertToString(json{{"s", "a\"b\\c\nd"}}, "", id),
              "[s] => (string) \"a\\\"b\\\\c\\\nd\"\n");
    // nlohmann::json keeps object keys sorted, which is why b comes before n here although n was
    // given first. The prefix is repeated on each line, the nested ones included.
    EXPECT_EQ(helpers::convertToString(json{{"key", {{"n", 1.5}, {"b", true}}}, {"x", 2}}, "> ", id),
              "> [key] => T {\n"
              ">        [b] => (boolean) true\n"
              ">        [n] => (number) 1.5\n"
              "> }\n"
              "> [x] => (number) 2\n");
    // Array entries are numbered from 1, not from 0.
    EXPECT_EQ(helpers::convertToString(json::array({"a"}), "", id), "[1] => (string) \"a\"\n");
}

// A space becomes a plus sign and a newline becomes CR LF before encoding. An existing CR is kept,
// so "r\r\n" gives r, 0D, then 0D 0A. The text with a zero byte is built with its length, or it
// would end after "a".
TEST(UrlEncode, FormEncodesEveryByteButTheUnreservedOnes) {
    std::pair<std::string, std::string> cases[] = {
        {"a b&c", "a+b%26c"},
        {"x~y.z-w_v", "x~y.z-w_v"},
        {"one\ntwo", "one%0D%0Atwo"},
        {"r\r\n", "r%0D%0D%0A"},
        {"100%/?=", "100%25%2F%3F%3D"},
        {"\xc3\xa5", "%C3%A5"},
        {std::string("a\0b", 3), "a%00b"},
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(helpers::url_encode(in), out) << in;
    // No value stays no value, which differs from the empty text that encodes to an empty text.
    EXPECT_EQ(helpers::url_encode(std::nullopt), std::nullopt);
}

TEST_F(HelpersTest, GetConfigReadsTheResourceConfigurationFolder) {
    put(resources.path() / "configuration/ads.json", R"({"banner": true})");
    put(resources.path() / "configuration/broken.json", "{ not json");
    EXPECT_EQ(helpers::getConfig(storage, logger, "ads"), (json{{"banner", true}}));
    EXPECT_TRUE(helpers::getConfig(storage, logger, "missing").is_null());
    // A file that does not parse gives the same null as a missing one, so a caller cannot tell the
    // two apart by the result.
    EXPECT_TRUE(helpers::getConfig(storage, logger, "broken").is_null());
    // This file exists and is valid JSON one level above the configuration folder, so the null
    // below can come from the refused name and not from a failed read.
    put(resources.path() / "secret.json", R"({"key": 1})");
    EXPECT_TRUE(helpers::getConfig(storage, logger, "../secret").is_null());
    // One refusal in all: a missing file and a broken one are not reported as refused names.
    EXPECT_EQ(lines("refusing the configuration name"), 1);
}

TEST_F(HelpersTest, FileHelperRefusesNamesThatWouldLeaveItsDirectory) {
    // Something beside the documents directory that no name may reach.
    fs::create_directories(fx.dataDir() / "outside");
    put(fx.dataDir() / "outside/victim.txt", "keep me");
    put(fx.dataDir() / "victim.txt", "keep me");
    fs::create_directories(docs() / "cache");
    // The link has an ordinary name, so a check of the spelling alone would let it through. It is
    // caught by where it leads.
    fs::create_directory_symlink(fx.dataDir() / "outside", docs() / "link");

    struct Case {
        std::optional<std::string> folder;
        std::string name;
    } hostile[] = {
        {std::nullopt, "../victim.txt"},
        {std::nullopt, "/etc/passwd"},
        {std::nullopt, ".."},
        {std::nullopt, "."},
        {std::nullopt, ""},
        {std::nullopt, "cache\\x"},
        {std::nullopt, "cache/x"},
        {std::string("a\0b", 3), "x"},
        {"..", "victim.txt"},
        {"../outside", "victim.txt"},
        {"cache/../..", "victim.txt"},
        {"/tmp", "x"},
        {"link", "victim.txt"},
        {"cache", std::string("v\0", 2)},
    };
    for (const auto& c : hostile) {
        SCOPED_TRACE(c.folder.value_or("(none)") + " / " + c.name);
        logged.clear();
        std::optional<std::string_view> folder;
        // The view points into the row, which outlives the call, and carries its length, so a zero
        // byte inside the folder name reaches the helper.
        if (c.folder) folder = *c.folder;
        EXPECT_FALSE(files.fileExist(folder, c.name, engine::BaseDir::Documents));
        // Each refused name must leave exactly one log line, worded either as skipped or as
        // refusing.
        EXPECT_EQ(lines("[FileHelper]", "skipped") + lines("[FileHelper]", "refusing"), 1);
    }
    // Folders that are not plain, or that lead outside through a link, are refused by every call.
    for (std::string folder :
         {std::string("a\0b", 3), std::string(".."), std::string("../outside"), std::string("cache/../.."),
          std::string("/tmp"), std::string("link"), std::string("cache\\x"), std::string("./cache")}) {
        SCOPED_TRACE(folder);
        EXPECT_FALSE(files.createDirectoryIfNeeded(folder, engine::BaseDir::Documents));
        EXPECT_EQ(files.setupTargetDir(folder, "images", engine::BaseDir::Documents), std::nullopt);
        // Below "ok" the name "link" would be just a new folder, so the second level is tried with
        // the names that are refused for their spelling.
        if (!FileHelper::isPlainFolder(folder)) {
            EXPECT_EQ(files.setupTargetDir("ok", folder, engine::BaseDir::Documents), std::nullopt);
        }
        // This call returns nothing. Its effect is checked after the loop, where the victim files
        // must still exist.
        files.removeFilesFromDir(folder, engine::BaseDir::Documents);
    }
    EXPECT_TRUE(fs::exists(fx.dataDir() / "outside/victim.txt"));
    EXPECT_TRUE(fs::exists(fx.dataDir() / "victim.txt"));
    // Where "images" would have landed if "cache/../.." had been followed from the documents
    // directory: up past cache, then past documents, into the data directory.
    EXPECT_FALSE(fs::exists(fx.dataDir() / "images"));
    EXPECT_FALSE(fs::exists(docs() / "ok"));  // refused before anything was made

    // An empty folder would be the whole directory, the player's files with it.
    put(docs() / "data.json", "{}");
    files.removeFilesFromDir("", engine::BaseDir::Documents);
    EXPECT_TRUE(fs::exists(docs() / "data.json"));
    // The resource tree is read-only.
    fs::create_directories(resources.path() / "cache");
    put(resources.path() / "cache/file.png", "x");
    files.removeFilesFromDir("cache", engine::BaseDir::Resource);
    EXPECT_FALSE(files.createDirectoryIfNeeded("new", engine::BaseDir::Resource));
    EXPECT_TRUE(fs::exists(resources.path() / "cache/file.png"));
    // The same file can still be looked up: the resource tree refuses changes, not reading.
    EXPECT_TRUE(files.fileExist("cache", "file.png", engine::BaseDir::Resource));
}

TEST_F(HelpersTest, SetupTargetDirCreatesBothLevelsOnce) {
    const auto support = engine::BaseDir::ApplicationSupport;
    // The result is relative to the base directory and ends in a slash, so a file name can be
    // appended directly.
    EXPECT_EQ(files.setupTargetDir("DailyFree", "images", support), "DailyFree/images/");
    const fs::path images = fx.dataDir() / "application-support/DailyFree/images";
    EXPECT_TRUE(fs::is_directory(images));
    put(images / "1.png", "png");
    // A second call finds both levels in place, returns the same path and leaves the files inside
    // alone.
    EXPECT_EQ(files.setupTargetDir("DailyFree", "images", support), "DailyFree/images/");
    EXPECT_TRUE(fs::exists(images / "1.png"));
    EXPECT_TRUE(files.fileExist("DailyFree/images/", "1.png", support));  // the doubled slash is fine
    // The helper puts its own slash between folder and name, so a folder that already ends in one
    // shows two in the log.
    EXPECT_EQ(lines("file DailyFree/images//1.png", "does exist:  true"), 1);
    EXPECT_FALSE(files.fileExist("DailyFree/images/", "2.png", support));
    // One level only: the parent must exist.
    EXPECT_FALSE(files.createDirectoryIfNeeded("a/b", support));
    // The same call for "a/b" that failed above succeeds once "a" exists, so deeper trees must be
    // made from the top down.
    EXPECT_TRUE(files.createDirectoryIfNeeded("a", support));
    EXPECT_TRUE(files.createDirectoryIfNeeded("a/b", support));
}

TEST_F(HelpersTest, RemoveFilesFromDirKeepsExactlyTheKeepList) {
    fs::create_directories(docs() / "creatives/full");
    // "b.png.bak" begins with a name on the keep list but must still go, which shows that whole
    // names are compared.
    for (const char* name : {"a.png", "b.png", "c.jpg", "b.png.bak"}) put(docs() / "creatives" / name, "x");
    put(docs() / "creatives/full/inner.png", "x");
    fs::create_directories(docs() / "creatives/empty");

    // "zz" is on the keep list but not in the folder, and that must do no harm.
    files.removeFilesFromDir("creatives", engine::BaseDir::Documents,
                             std::vector<std::string>{"b.png", "zz"});
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(docs() / "creatives")) left.push_back(e.path().filename());
    // directory_iterator gives entries in no fixed order, so they are sorted before the
    // comparison.
    std::sort(left.begin(), left.end());
    // The folder that is not empty stays (its removal fails and is skipped); the empty one goes.
    EXPECT_EQ(left, (std::vector<std::string>{"b.png", "full"}));
    EXPECT_EQ(std::count(printed.begin(), printed.end(), "Found file: a.png"), 1);
    // One line for each entry found: four files and two folders, the kept ones included. The file
    // inside "full" is not counted, as the listing does not go down a level.
    EXPECT_EQ(printed.size(), 6u);

    // Without a keep list "b.png" goes too, while "full" survives again because it is not empty.
    files.removeFilesFromDir("creatives", engine::BaseDir::Documents);
    EXPECT_TRUE(fs::exists(docs() / "creatives/full/inner.png"));
    EXPECT_FALSE(fs::exists(docs() / "creatives/b.png"));
    files.removeFilesFromDir("no-such-folder", engine::BaseDir::Documents);  // nothing happens
}

// On the simulator the flags come from the pixel size, and one size can set several: 1125x2436
// counts as iPhone X and iPad Pro, phone and tablet at once. Swapping the sides clears them all,
// so the size has to be given in portrait.
TEST(SystemInfo, DeviceFlagsFromTheArchitectureOrTheSimulatedScreen) {
    auto sim = *engine::DeviceProfile::builtIn("simulator");
    SystemInfo portrait = SystemInfo::read(sim, 1125, 2436);
    EXPECT_TRUE(portrait.onSimulator);
    EXPECT_TRUE(portrait.oniPhoneX && portrait.oniPadPro && portrait.oniPhone && portrait.onTablet);
    EXPECT_EQ(portrait.platform, "simulator");
    SystemInfo landscape = SystemInfo::read(sim, 2436, 1125);
    EXPECT_FALSE(landscape.oniPhoneX || landscape.oniPadPro || landscape.oniPhone || landscape.onTablet);
    EXPECT_TRUE(SystemInfo::read(sim, 740, 1334).oniPhone6);

    auto phone = *engine::DeviceProfile::builtIn("iphone");
    phone.architecture = "iPhone10,3";
    // The same size as the simulated screen above, but on a device the architecture decides, so
    // oniPadPro stays false.
    SystemInfo x = SystemInfo::read(phone, 1125, 2436);
    EXPECT_TRUE(x.onDevice && x.oniOS && x.targetiOS && x.targetDevice && x.oniPhoneX && x.oniPhone);
    EXPECT_FALSE(x.oniPadPro || x.oniPhone5);
    EXPECT_EQ(x.platform, "apple");
    phone.architecture = "iPhone5,3";
    // A size of 0 by 0 is enough here, since the flag comes from the architecture. "iPhone5,3"
    // sets the 5c flag and not the plain iPhone 5 one.
    EXPECT_TRUE(SystemInfo::read(phone, 0, 0).oniPhone5c);
    EXPECT_FALSE(SystemInfo::read(phone, 0, 0).oniPhone5);

    auto fire = *engine::DeviceProfile::builtIn("google-phone");
    // The profile keeps its Google store, so the changed model sets onAmazon next to onGoogle. The
    // flags can overlap, while the platform text names a single store.
    fire.model = "KFFire HD";
    SystemInfo f = SystemInfo::read(fire, 0, 0);
    EXPECT_TRUE(f.onAmazon && f.onGoogle && f.onAndroid && f.targetAndroid);
    EXPECT_EQ(f.platform, "amazon");  // Amazon is tested before Google
    EXPECT_EQ(SystemInfo::read(*engine::DeviceProfile::builtIn("google-tablet"), 0, 0).onAndroidTablet, true);
    EXPECT_FALSE(SystemInfo::read(*engine::DeviceProfile::builtIn("google-phone"), 0, 0).onTablet);
}

TEST_F(HelpersTest, SystemInfoReadsTheEnginesScreen) {
    // 480 by 320 content units at the fixture's pixel scale; an Android phone by its store.
    const SystemInfo info = SystemInfo::read(ctx.device.profile, fx.engine());
    EXPECT_TRUE(info.onAndroid && info.onGoogle);
    EXPECT_EQ(info.platform, "google");
    EXPECT_EQ(info.oniPhone, false);
}

}  // namespace
}  // namespace foundation
