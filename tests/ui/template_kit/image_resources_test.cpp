// The template's image lookup: sections by kind with the default section behind them, the
// strict flag, baseDir, the lookups that stop the app, and the file probe on and off Android.
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/fatal.hpp"
#include "support/fatal_stop.hpp"
#include "ui/kit/kit_fixture.hpp"
#include "ui/template_kit/image_resources.hpp"

namespace {

using nlohmann::json;

using testing_support::Stopped;

// Gives each case its own kit and lookup. kit stands before images because members are built in
// declaration order and the initialiser of images reads the kit's engine, logger and device. The
// device name decides whether the file probe behaves as on Android.
struct Lookup {
    explicit Lookup(const char* device = "simulator") : kit(SCRATCH_RESOURCE_DIR, device) {}
    kit_test::Kit kit;
    ui::ImageResources images{kit.fx.engine(), kit.logger, kit.ctx.device};
};

// nlohmann reads a brace list as an object when each element is a pair that starts with a string;
// an element of another shape would turn its whole level into an array. The name both stands in
// default and background with different files, which shows the section that answered; plain stands
// in default alone, and broken holds a number.
const json kImageConfig = {{"baseDir", "img/"},
                           {"default", {{"plain", "plain.png"}, {"both", "default_both.png"}}},
                           {"background", {{"floor", "floor.jpg"}, {"both", "background_both.png"}}},
                           {"icons", {{"heart", "heart.png"}}},
                           {"icon_bg", {{"blue", "bg_blue.png"}}},
                           {"icon_fg", {{"play", "fg_play.png"}}},
                           {"button_bg", {{"wide", "wide.png"}}},
                           {"objects", {{"glitter", "glitter.png"}, {"broken", 7}}}};

// A path is baseDir followed by the file name, so floor gives img/ + floor.jpg. The kind
// backgrounds is no section and has no dot to cut at, and default has no floor, so that case
// misses even without strict.
TEST(ImageResources, GetImageTakesTheKindsSectionThenDefaultUnlessStrict) {
    struct Case {
        const char* name;
        const char* kind;
        bool strict;
        std::optional<std::string> path;
    } cases[] = {
        {"floor", "background", false, "img/floor.jpg"},
        {"both", "background", false, "img/background_both.png"},
        {"plain", "background", false, "img/plain.png"},
        {"plain", "background", true, std::nullopt},
        {"floor", "level1.background", false, "img/floor.jpg"},  // the text behind the last dot
        {"floor", "backgrounds", false, std::nullopt},           // no dot: that very name
        {"plain", "nosuchkind", false, "img/plain.png"},
        {"nothing", "background", false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.kind + (c.strict ? " strict" : ""));
        // The line counts below need an empty log, so each case gets a new lookup.
        Lookup l;
        l.images.init(kImageConfig);
        EXPECT_EQ(l.images.getImage(c.name, c.kind, c.strict), c.path);
        // A miss logs one line and a hit none. In spite of its wording the line goes with a normal
        // return here: getImage hands back an empty optional.
        EXPECT_EQ(l.kit.linesWith(std::string("Image ") + c.name + " not found. Bailing out."),
                  c.path ? 0 : 1);
    }
}

// isImageExisting asks only whether the name is listed. getImage and hasObject need baseDir as
// well, so with that key gone they answer no even for listed names.
TEST(ImageResources, WithoutBaseDirNamesAreKnownButNoPathIsGiven) {
    Lookup l;
    // Edits a copy, because the second init below needs the configuration with its baseDir.
    json config = kImageConfig;
    config.erase("baseDir");
    l.images.init(config);
    EXPECT_TRUE(l.images.isImageExisting("plain", "background"));
    EXPECT_TRUE(l.images.isImageExisting("floor", "x.background"));
    EXPECT_FALSE(l.images.isImageExisting("nothing", "background"));
    EXPECT_EQ(l.images.getImage("plain", "background"), std::nullopt);
    EXPECT_FALSE(l.images.hasObject("glitter"));
    l.images.init(kImageConfig);
    EXPECT_TRUE(l.images.hasObject("glitter"));
    EXPECT_FALSE(l.images.hasObject("broken"));  // not a file name
}

TEST(ImageResources, TheLookupsByUseAnswerAPathOrStopTheApp) {
    // Turns the stop of the app into an exception that the test can catch. The scope must last as
    // long as the lookups that may stop.
    engine::FatalHandlerScope intercept([](const std::string& m) { throw Stopped(m); });
    using Get = std::string (ui::ImageResources::*)(const std::string&) const;
    struct Case {
        Get get;
        const char* known;
        const char* path;
        // Null means that the lookup logs the message itself as the channel, which sends the check
        // to the framed text instead of the channel count.
        const char* channelOfStop;
    } cases[] = {
        {&ui::ImageResources::getIcon, "heart", "img/heart.png", "image_resources"},
        {&ui::ImageResources::getIconBg, "blue", "img/bg_blue.png", nullptr},  // the message is the channel
        {&ui::ImageResources::getIconFg, "play", "img/fg_play.png", "image_resources"},
        {&ui::ImageResources::getButtonBg, "wide", "img/wide.png", "image_resources"},
        {&ui::ImageResources::getObject, "glitter", "img/glitter.png", "image_resources"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.known);
        Lookup l;
        // Level, channel and message must all match exactly, so the same text on another channel
        // is not counted.
        auto errorsOn = [&](const std::string& channel, const std::string& message) {
            int n = 0;
            for (const auto& line : l.kit.fx.logLines())
                n += line.level == engine::LogLevel::Error && line.channel == channel &&
                     line.message == message;
            return n;
        };
        auto stopsWith = [&](const std::string& name) {
            const std::string message = "Image " + name + " not found. Bailing out.";
            const std::string channel = c.channelOfStop ? c.channelOfStop : message;
            // The count is compared with the one before the call, because the known name stops
            // twice in each case, before init and without baseDir, with the same message both
            // times.
            const int before = errorsOn(channel, message);
            try {
                (void)(l.images.*c.get)(name);
                // Reached only when the lookup returned instead of stopping.
                ADD_FAILURE() << name << " went through";
            } catch (const Stopped& s) {
                EXPECT_EQ(s.what(), message);
                if (c.channelOfStop) {
                    EXPECT_EQ(errorsOn(channel, message), before + 1);
                } else {
                    // One line, the message as the logger's only argument: the channel, no value.
                    EXPECT_EQ(errorsOn(channel, message), 0);
                    // Inside the lambda a failed ASSERT leaves just the lambda, not the test; it
                    // keeps back() from being called on an empty list.
                    ASSERT_FALSE(l.kit.lines.empty());
                    const std::string& framed = l.kit.lines.back();
                    // Drops the first line of the frame. Without a line break find gives npos, and
                    // npos + 1 is 0, so the whole text would be kept.
                    const std::string line = framed.substr(framed.find('\n') + 1);
                    EXPECT_EQ(line.substr(0, line.find(" (")), "/ERROR:   [" + message + "]  ");
                }
            }
        };
        stopsWith(c.known);  // before init the configuration is empty
        l.images.init(kImageConfig);
        EXPECT_EQ((l.images.*c.get)(c.known), c.path);
        // plain is in the default section, so a stop here proves that these lookups, unlike
        // getImage without strict, do not fall back to it.
        stopsWith("plain");  // default serves none of them
        json config = kImageConfig;
        config.erase("baseDir");
        l.images.init(config);
        stopsWith(c.known);
    }
}

// An empty lookup is a valid state that answers no, while null and false handed to init stop the
// app.
TEST(ImageResources, BeforeInitNothingIsFoundAndInitWithoutAConfigurationStops) {
    engine::FatalHandlerScope intercept([](const std::string& m) { throw Stopped(m); });
    Lookup l;
    EXPECT_EQ(l.images.getImage("plain", "background"), std::nullopt);
    EXPECT_FALSE(l.images.isImageExisting("plain", "background"));
    EXPECT_FALSE(l.images.hasObject("glitter"));
    for (const json& none : {json(nullptr), json(false)}) {
        try {
            l.images.init(none);
            ADD_FAILURE() << "init took " << none.dump();
        } catch (const Stopped& s) {
            // Compares the characters, since both sides are C strings and a plain comparison would
            // compare their addresses.
            EXPECT_STREQ(s.what(), ui::ImageResources::kMissingConfig);
        }
    }
    // A list is a configuration, if one that names nothing.
    l.images.init(json::array({1}));
    EXPECT_EQ(l.images.getImage("plain", "background"), std::nullopt);
    EXPECT_FALSE(l.images.hasObject("glitter"));
}

// Off Android the probe only opens the file. On Android a resource has to load as an image, so
// uiConfig.json fails there, while a file in the documents directory is still just opened.
TEST(ImageResources, TheFileProbeOpensFilesAndOnAndroidMakesResourceImages) {
    struct Case {
        const char* device;
        const char* path;
        // Without a value the probe uses the documents directory.
        std::optional<engine::BaseDir> dir;
        bool exists;
    } cases[] = {
        {"simulator", "saved.png", std::nullopt, true},  // the documents directory by default
        {"simulator", "saved.png", engine::BaseDir::Resource, false},
        {"simulator", "missing.png", engine::BaseDir::Documents, false},
        {"simulator", "lib/ui/assets/icon_play.png", engine::BaseDir::Resource, true},
        {"simulator", "lib/ui", engine::BaseDir::Resource, false},  // a folder is no image file
        {"simulator", "../saved.png", engine::BaseDir::Documents, false},
        {"google-phone", "lib/ui/assets/icon_play.png", engine::BaseDir::Resource, true},
        {"google-phone", "lib/ui/uiConfig.json", engine::BaseDir::Resource, false},  // no image
        {"google-phone", "saved.png", engine::BaseDir::Documents, true},             // opened, not decoded
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.device) + " " + c.path);
        Lookup l(c.device);
        ASSERT_TRUE(l.kit.fx.storage().ensureDirs());
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before the probe opens it. The content is no image, which shows that a true answer for
        // saved.png needs no decoding.
        std::ofstream(l.kit.fx.storage().pathFor("saved.png", engine::BaseDir::Documents)) << "not a picture";
        // Taken before the probe, because an image made for the check would otherwise stay on the
        // stage unnoticed.
        const size_t onStage = l.kit.fx.engine().display().stage().numChildren();
        EXPECT_EQ(l.images.isImageExistingOnFileSystem(c.path, c.dir), c.exists);
        EXPECT_EQ(l.kit.fx.engine().display().stage().numChildren(), onStage);  // the probe is gone
    }
}

}  // namespace
