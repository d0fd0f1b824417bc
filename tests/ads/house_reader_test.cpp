// Reading the catalogue text itself: a real-sized sample, apps that are broken on their own,
// and mangled catalogues that must never throw nor let a name through that is not a plain one.
#include "ads/house_catalogue.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "foundation/persistence/file_helper.hpp"
#include "support/json_mutator.hpp"

namespace {

using nlohmann::json;

const std::filesystem::path kSample = std::filesystem::path(SCRATCH_TEST_DATA) / "ads/house/house.json";

// Returns the sample's raw text for the tests that spoil it. A file that cannot be opened gives an
// empty string, which json::parse then rejects with an exception.
std::string sampleText() {
    std::ifstream in(kSample);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The expected values are those of the sample file, so a change to the sample has to be matched
// here. The reader must accept it without a single note.
TEST(HouseCatalogueRead, TheSampleReadsWhole) {
    const auto read = ads::readHouseCatalogueFile(kSample);
    ASSERT_TRUE(read.catalogue) << read.error;
    const auto& c = *read.catalogue;
    EXPECT_TRUE(read.notes.empty());
    EXPECT_EQ(c.changed, 20180523);
    EXPECT_EQ(c.sizes, (std::vector<std::string>{"1x1", "2x1"}));
    EXPECT_EQ(c.installButton, "install_market.png");
    EXPECT_EQ(c.graphics.size(), 2u);
    ASSERT_EQ(c.apps.size(), 2u);
    const auto* farm = c.find("com.Tarnwhistle.Farm");
    ASSERT_NE(farm, nullptr);
    EXPECT_EQ(farm->appleId, "1012345678") << "a numeric AppleID reads as its digits";
    EXPECT_TRUE(farm->isFocused);
    EXPECT_EQ(farm->creatives.at("1x1").experiment, "B");
    EXPECT_EQ(c.find("com.Tarnwhistle.Sea")->appleId, "1023456789");
    // A creative without an Experiment reads as nullopt and not as an empty text; the records
    // later keep that difference.
    EXPECT_EQ(c.find("com.Tarnwhistle.Sea")->creatives.at("1x1").experiment, std::nullopt);
    // A missing file gives neither a catalogue nor an error, whereas text that was there but could
    // not be read always has a reason. Callers can tell "no cache yet" from "broken cache" by
    // that.
    EXPECT_FALSE(ads::readHouseCatalogueFile(kSample.parent_path() / "missing.json").catalogue);
    EXPECT_TRUE(ads::readHouseCatalogueFile(kSample.parent_path() / "missing.json").error.empty())
        << "a missing cache is not worth a reason";
}

// Ten copies of a sound app are each spoiled in one way and added beside the sample's two. One bad
// app must cost only itself, never the catalogue.
TEST(HouseCatalogueRead, BrokenAppsArePassedOverWithOneNoteEach) {
    json base = json::parse(sampleText());
    const json good = base["apps"]["com.Tarnwhistle.Sea"];
    struct Case {
        const char* key;
        std::function<void(json&)> spoil;
        const char* note;
    };
    const Case cases[] = {
        {"com.x1", [](json& a) { a = "app"; }, "is not an object"},
        {"com.x2", [](json& a) { a["Package"] = "com.other"; }, "has no Package equal to its key"},
        {"com.x3", [](json& a) { a["Ranking"] = "5"; }, "has no Ranking number"},
        {"com.x4", [](json& a) { a["AppleID"] = true; }, "AppleID that is neither"},
        {"com.x5", [](json& a) { a["creatives"] = json::array(); }, "has no creatives object"},
        {"com.x6", [](json& a) { a["creatives"].erase("1x1"); }, "has no 1x1 creative"},
        {"com.x7", [](json& a) { a["creatives"]["1x1"].erase("ImageName"); }, "has no ImageName text"},
        {"com.x70", [](json& a) { a["creatives"]["1x1"]["ImageName"] = 7; }, "has no ImageName text"},
        {"com.x8", [](json& a) { a["creatives"]["1x1"]["CreativeTitle"] = 3; },
         "CreativeTitle that is not a text"},
        {"com.x9", [](json& a) { a["creatives"]["1x1"]["Experiment"] = json::object(); },
         "Experiment that is not"},
    };
    for (const auto& c : cases) {
        json app = good;
        // Package is set to the new key before the app is spoiled. The other way round, com.x2
        // would lose its wrong Package, and without this line each copy would fail for that reason
        // first.
        app["Package"] = c.key;
        c.spoil(app);
        base["apps"][c.key] = app;
    }
    base["graphics"]["count"] = 5;
    const auto read = ads::parseHouseCatalogue(base.dump());
    ASSERT_TRUE(read.catalogue) << read.error;
    EXPECT_EQ(read.catalogue->apps.size(), 2u) << "the sound apps stay";
    // Ten apps and the one bad graphic make 11 notes. The graphic's note stands first, so graphics
    // are read before apps.
    ASSERT_EQ(read.notes.size(), std::size(cases) + 1);
    EXPECT_EQ(read.notes.front(), "house ad graphic \"count\" is not a plain file name; skipped");
    EXPECT_EQ(read.catalogue->graphics.size(), 2u);
    for (const auto& c : cases) {
        // The key is searched with its quotes, so "com.x7" does not also match the note for
        // "com.x70", whose wording is the same.
        const auto hit = std::count_if(read.notes.begin(), read.notes.end(), [&](const std::string& n) {
            return n.find(std::string("\"") + c.key + "\"") != std::string::npos &&
                   n.find(c.note) != std::string::npos;
        });
        EXPECT_EQ(hit, 1) << c.key << ": " << c.note;
    }
}

// Whatever the damage, parsing ends in one of two ways: no catalogue and a reason, or a catalogue
// whose file and folder names are all plain. The failing text is printed so that it can be tried
// again alone.
TEST(HouseCatalogueRead, MangledCataloguesNeverThrowNorLetAPathThrough) {
    testing_support::JsonMutator mutator({sampleText()}, 20240611);
    using foundation::FileHelper;
    int read = 0;
    for (int i = 0; i < 3000; ++i) {
        const std::string text = mutator.next();
        // The result is declared outside the macro because the checks below still need it after
        // the parse.
        ads::HouseCatalogueRead got;
        ASSERT_NO_THROW(got = ads::parseHouseCatalogue(text)) << text;
        if (!got.catalogue) {
            EXPECT_FALSE(got.error.empty());
            continue;
        }
        ++read;
        const auto& c = *got.catalogue;
        EXPECT_TRUE(FileHelper::isPlainName(c.installButton)) << text;
        for (const auto& [name, file] : c.graphics) EXPECT_TRUE(FileHelper::isPlainName(file)) << text;
        for (const auto& size : c.sizes) EXPECT_TRUE(FileHelper::isPlainName(size)) << text;
        for (const auto& [package, app] : c.apps) {
            EXPECT_EQ(app.package, package);
            // Every app that is let through must have its 1x1 creative, since that is the one the
            // tile, the ranking and the picture download rely on.
            ASSERT_TRUE(app.creatives.count("1x1")) << text;
            for (const auto& [size, creative] : app.creatives)
                EXPECT_TRUE(FileHelper::isPlainName(creative.imageName)) << text;
        }
    }
    // Without this count the test would also pass if every mangled text were refused, with none of
    // the name checks ever run.
    EXPECT_GT(read, 0) << "some mangled catalogues still read";
}

}  // namespace
