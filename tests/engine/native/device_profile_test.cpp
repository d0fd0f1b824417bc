/*
 * Checks how a device profile is put together from JSON, from a built-in name or from a file on
 * disk. Whatever the input leaves out is filled in from the simulator profile, while a value of
 * the wrong kind or range gives no profile at all and an error text that names the field. Most
 * checks compare whole profiles, so a change in an unrelated field shows up too, and what toJson
 * writes must read back as an equal profile. The file tests work in a temporary folder made anew
 * for each test and go through load, which takes either a built-in name or a path.
 */
#include "engine/native/device_profile.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace engine {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

TEST(DeviceProfileTest, MissingFieldsComeFromTheSimulator) {
    const DeviceProfile sim = *DeviceProfile::builtIn("simulator");
    EXPECT_EQ(sim.environment, "simulator");
    EXPECT_EQ(sim.store, "none");
    EXPECT_EQ(sim.locale.identifier, "sv_SE");
    // Compares an optional with a plain profile. An empty optional is unequal to every value, so
    // this also proves that parsing succeeded.
    EXPECT_EQ(DeviceProfile::fromJson(json::object(), nullptr), sim);

    // A field it does not know (a newer profile, or a typo) is ignored, with a line naming it.
    std::vector<std::string> warnings;
    // The two misspelled keys are deliberate. "pixles" even holds an array, which would be refused
    // under the real name, yet an unknown key costs only a warning.
    auto p = DeviceProfile::fromJson(
        json::parse(
            R"({"store": "google", "pixels": {"width": 800, "heigth": 9}, "displayInches": {"height": 6.5},
                        "pixles": [1, 2]})"),
        nullptr, &warnings);
    ASSERT_TRUE(p);
    // The order matters: the unknown top-level key is reported before the one nested in "pixels".
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            "device profile field 'pixles' is not one it knows; ignored",
                            "device profile field 'pixels.heigth' is not one it knows; ignored",
                        }));
    // Starts from the simulator and changes just the three given fields. The pixel height and the
    // width in inches must therefore keep the simulator's values although their sibling was set.
    DeviceProfile expected = sim;
    expected.store = "google";
    expected.pixels.width = 800;
    expected.displayInches.height = 6.5;
    EXPECT_EQ(*p, expected);
}

TEST(DeviceProfileTest, InstalledAppsAreNoneUnlessTheProfileListsThem) {
    for (std::string_view name : DeviceProfile::builtInNames())
        EXPECT_TRUE(DeviceProfile::builtIn(name)->installedApps.empty()) << name;
    auto p = DeviceProfile::fromJson(json::parse(R"({"installedApps": ["com.a", "com.b"]})"), nullptr);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->installedApps, (std::vector<std::string>{"com.a", "com.b"}));
    // Both sides are optionals, so an empty result on the left would fail against the filled p.
    EXPECT_EQ(DeviceProfile::fromJson(p->toJson(), nullptr), p) << "the list survives a round trip";
}

TEST(DeviceProfileTest, LocaleIdentifierFollowsAGivenLanguageAndCountry) {
    struct Case {
        const char* locale;
        const char* identifier;
    };
    // The identifier is built from language and country after defaults are filled in: a lone
    // country "FI" joins the simulator's "sv" to give "sv_FI". An empty country drops the
    // underscore too, giving "de". An identifier given outright wins over the derived one, so "en"
    // with "en_GB" stays "en_GB".
    for (const Case& c :
         {Case{R"({"language": "en", "country": "US"})", "en_US"},
          Case{R"({"language": "de", "country": ""})", "de"}, Case{R"({"country": "FI"})", "sv_FI"},
          Case{R"({"language": "en", "identifier": "en_GB"})", "en_GB"}, Case{"{}", "sv_SE"}}) {
        // The nested braces form a JSON object with the single key "locale", because nlohmann
        // reads a list of string-led pairs as an object.
        auto p = DeviceProfile::fromJson({{"locale", json::parse(c.locale)}}, nullptr);
        ASSERT_TRUE(p) << c.locale;
        EXPECT_EQ(p->locale.identifier, c.identifier) << c.locale;
    }
}

TEST(DeviceProfileTest, WrongFieldsAreRejectedByName) {
    struct Case {
        const char* json;
        // Text the error must contain. The quotes are part of it, so 'pixels' does not match a
        // message about 'pixels.width'.
        const char* field;
    };
    // The sides and the area have separate limits. 8193 fails on its side alone, while 8000 by
    // 8000 passes both side checks but makes 64 million pixels, over the 40 megapixels, so that
    // error names the pair and not one side.
    const Case cases[] = {
        {R"({"store": 3})", "'store'"},
        {R"({"store": "Apple"})", "'store'"},
        {R"({"environment": "phone"})", "'environment'"},
        {R"({"platformName": null})", "'platformName'"},
        {R"({"architecture": ["arm64"]})", "'architecture'"},
        {R"({"highPrecisionShaders": "yes"})", "'highPrecisionShaders'"},
        {R"({"pixels": [1080, 1920]})", "'pixels'"},
        {R"({"pixels": {"width": "1080"}})", "'pixels.width'"},
        {R"({"pixels": {"height": 1920.5}})", "'pixels.height'"},
        {R"({"pixels": {"width": 0}})", "'pixels.width'"},
        // No screen is larger: 8192 a side and 40 megapixels.
        {R"({"pixels": {"width": 8193}})", "'pixels.width'"},
        {R"({"pixels": {"height": 65536}})", "'pixels.height'"},
        {R"({"pixels": {"width": 8000, "height": 8000}})", "'pixels': 8000 by 8000 is more than a screen"},
        {R"({"displayInches": {"height": -1}})", "'displayInches.height'"},
        {R"({"displayInches": {"width": true}})", "'displayInches.width'"},
        {R"({"locale": {"country": 46}})", "'locale.country'"},
        {R"({"installedApps": "com.a"})", "'installedApps'"},
        {R"({"installedApps": ["com.a", 7]})", "'installedApps'"},
        // A good field before the bad one must not leak into a result.
        {R"({"model": "Tab", "appVersion": 2})", "'appVersion'"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(DeviceProfile::fromJson(json::parse(c.json), &error), std::nullopt) << c.json;
        EXPECT_NE(error.find(c.field), std::string::npos) << c.json << " -> " << error;
    }
    // The root itself must be an object. With an array there is no field to name, so only the
    // presence of an error text is checked.
    std::string error;
    EXPECT_EQ(DeviceProfile::fromJson(json::array(), &error), std::nullopt);
    EXPECT_FALSE(error.empty());
}

TEST(DeviceProfileTest, EveryBuiltInLoadsAsTheDeviceItPosesAs) {
    struct Case {
        const char* name;
        const char* store;
        const char* platformName;
        const char* architecture;
        int pixelWidth, pixelHeight;
        bool tabletSized;  // a side over 5 inches
    };
    const Case cases[] = {
        {"simulator", "none", "Linux", "x86_64", 1080, 1920, false},
        {"iphone", "apple", "iPhone OS", "iPhone10,4", 750, 1334, false},
        {"ipad", "apple", "iPhone OS", "iPad7,5", 1536, 2048, true},
        {"google-phone", "google", "Android", "arm64-v8a", 1080, 1920, false},
        {"google-tablet", "google", "Android", "arm64-v8a", 1200, 1920, true},
        {"amazon-tablet", "amazon", "Android", "armeabi-v7a", 800, 1280, true},
    };
    // Forces a row here for a newly added built-in profile, since the loop below visits only the
    // rows.
    ASSERT_EQ(DeviceProfile::builtInNames().size(), std::size(cases));
    std::set<std::string> ids;
    for (const Case& c : cases) {
        std::string error;
        auto p = DeviceProfile::load(c.name, &error);
        ASSERT_TRUE(p) << c.name << ": " << error;
        // One side is made a std::string so that the text is compared and not two pointers.
        EXPECT_EQ(p->environment, c.name == std::string("simulator") ? "simulator" : "device") << c.name;
        EXPECT_EQ(p->store, c.store) << c.name;
        EXPECT_EQ(p->platformName, c.platformName) << c.name;
        EXPECT_EQ(p->architecture, c.architecture) << c.name;
        EXPECT_EQ(p->pixels.width, c.pixelWidth) << c.name;
        EXPECT_EQ(p->pixels.height, c.pixelHeight) << c.name;
        // Built-in screens are described in portrait, the short side as the width.
        EXPECT_LT(p->displayInches.width, p->displayInches.height) << c.name;
        EXPECT_EQ(p->displayInches.width > 5 || p->displayInches.height > 5, c.tabletSized) << c.name;
        EXPECT_FALSE(p->appName.empty()) << c.name;
        EXPECT_FALSE(p->locale.language.empty()) << c.name;
        // A set drops duplicates, so the size check after the loop fails if two built-in profiles
        // share a device id.
        ids.insert(p->deviceId);
        // What a profile writes, it reads back unchanged.
        EXPECT_EQ(DeviceProfile::fromJson(p->toJson(), nullptr), p) << c.name;
    }
    EXPECT_EQ(ids.size(), std::size(cases));
}

// Gives each test its own folder on disk, with helpers that put a file or a pipe in it and return
// the path as text for load.
class DeviceProfileFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string dir = (fs::temp_directory_path() / "device-profile-test-XXXXXX").string();
        // mkdtemp overwrites the trailing X characters in place, so it needs the writable buffer
        // of a std::string, and m_dir is taken only afterwards.
        ASSERT_NE(::mkdtemp(dir.data()), nullptr);
        m_dir = dir;
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload does not throw on a file system error, so a failed clean-up
        // can't hide the test's own result.
        fs::remove_all(m_dir, ec);
    }
    std::string write(const char* name, const char* text) {
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before the path is returned.
        std::ofstream(m_dir / name) << text;
        return (m_dir / name).string();
    }
    std::string fifo(const char* name) {
        // EXPECT and not ASSERT, because ASSERT returns without a value and so can't be used in a
        // function that returns one.
        EXPECT_EQ(::mkfifo((m_dir / name).c_str(), 0644), 0);
        return (m_dir / name).string();
    }
    fs::path m_dir;
};

TEST_F(DeviceProfileFileTest, FilePathLoads) {
    const std::string path =
        write("fire.json", R"({"environment": "device", "store": "amazon", "platformName": "Android",
                              "locale": {"language": "de", "country": "DE"}})");
    std::string error;
    auto p = DeviceProfile::load(path, &error);
    ASSERT_TRUE(p) << error;
    EXPECT_EQ(p->store, "amazon");
    // The file gives no identifier, so "de" and "DE" are joined; the height in the next check
    // comes from the simulator.
    EXPECT_EQ(p->locale.identifier, "de_DE");
    EXPECT_EQ(p->pixels.height, 1920);
}

TEST_F(DeviceProfileFileTest, UnknownNamesAndBadFilesFailWithAReason) {
    struct Case {
        std::string nameOrFile;
        std::string mentions;
    };
    // The files and the pipe are made while this array is being initialised, so they exist before
    // the first load. The pipe has no writer and /dev/zero has no end: an ordinary blocking read
    // of either would hang, so load must refuse them by file type. The 100000 brackets go far past
    // the 256 levels allowed.
    const Case cases[] = {
        {"pixel-9000", "pixel-9000"},
        {"", "simulator"},  // the error lists the built-in names
        {write("broken.json", "{\"store\": "), "broken.json"},
        {write("wrong.json", R"({"store": "nokia"})"), "'store'"},
        {write("deep.json", std::string(100000, '[').c_str()), "nested deeper than 256 levels"},
        {m_dir.string(), "device profile: cannot read " + m_dir.string() + ": it is a folder"},
        {fifo("pipe.json"), "it is a named pipe"},
        {"/dev/zero", "device profile: cannot read /dev/zero: it is a device"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(DeviceProfile::load(c.nameOrFile, &error), std::nullopt) << c.nameOrFile;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << c.nameOrFile << " -> " << error;
    }
    // The error pointer may be null, and the failure is still reported through the empty result.
    EXPECT_EQ(DeviceProfile::load("pixel-9000", nullptr), std::nullopt);
}

}  // namespace
}  // namespace engine
