// The house-ad image folders: new pictures fetched, pictures the catalogue dropped deleted,
// those already there kept, and names from the catalogue that would lead outside the folder
// refused without touching anything.
#include <gtest/gtest.h>

#include <algorithm>

#include "house_fixture.hpp"

namespace house_test {
namespace {

using HouseImagesTest = HouseFixture;

// Strips the prefix, so "/img/com.b.png" under "/img/" becomes "com.b.png". The sort makes the
// result independent of the order in which downloads reached the server. Duplicates stay in, so a
// picture asked for twice shows up twice and fails a comparison with a single name.
std::vector<std::string> targetsUnder(const testing_support::LocalHttpServer& server,
                                      const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& r : server.requests())
        if (r.target.rfind(prefix, 0) == 0) out.push_back(r.target.substr(prefix.size()));
    std::sort(out.begin(), out.end());
    return out;
}

TEST_F(HouseImagesTest, FetchesNewPicturesAndDeletesStaleOnes) {
    json c = catalogue(
        {{"com.a", 5}, {"com.b", 3}, {"com.c", 1, false, "shared.png"}, {"com.d", 0, false, "shared.png"}});
    c["graphics"]["badge"] = "badge.png";
    // The 2x1 picture is named but must not be requested: wide.png is missing from the targets
    // expected below.
    c["apps"]["com.a"]["creatives"]["2x1"] = {{"ImageName", "wide.png"}};
    // Bytes after a PNG's end chunk do not stop it decoding, so this counts as a good picture, yet
    // it differs from what the server sends. A needless second fetch would therefore show in the
    // file's content.
    const std::string old = kTinyPng + "OLD";
    // All of these files have to be in place before buildAndSettle, because the folders are
    // compared with the catalogue when the provider starts.
    writeText(tiles() / "com.a.png", old);
    writeText(tiles() / "dropped.png", "x");
    writeText(tiles() / ".com.b.png.tmp-abc123", "half a download from a run that died");
    writeText(support() / "creatives/graphics/old-badge.png", "x");
    writeText(support() / "creatives/notes.txt", "not the sync's");
    writeText(support() / "keep.json", "{}");
    buildAndSettle(c);

    // The whole listing is compared, so this also proves that dropped.png and the half-written
    // temporary file are gone.
    EXPECT_EQ(filesIn(tiles()), (std::vector<std::string>{"com.a.png", "com.b.png", "shared.png"}));
    EXPECT_EQ(readText(tiles() / "com.a.png"), old) << "a picture already there is not fetched again";
    EXPECT_EQ(readText(tiles() / "com.b.png"), kTinyPng);
    EXPECT_EQ(targetsUnder(server, "/img/"), (std::vector<std::string>{"com.b.png", "shared.png"}))
        << "a shared picture is fetched once";
    EXPECT_EQ(filesIn(support() / "creatives/graphics"),
              (std::vector<std::string>{"badge.png", "install.png"}));
    EXPECT_TRUE(fs::is_directory(support() / "creatives/2x1"));
    EXPECT_TRUE(filesIn(support() / "creatives/2x1").empty()) << "further sizes are made, never filled";
    EXPECT_TRUE(fs::exists(support() / "creatives/notes.txt"));
    EXPECT_TRUE(fs::exists(support() / "keep.json"));
    EXPECT_EQ(count("Successfully downloaded ad unit 1x1 (com.b.png) for com.b"), 1) << allLines();
    EXPECT_EQ(count("Successfully downloaded graphic for badge"), 1);

    // A graphic that fails is said once; the next start asks for it again.
    server.route("GET", "/gfx/badge.png", {.status = 500});
    // The picture has to go first: one already there would not be asked for again, and the 500
    // would never be met.
    fs::remove(support() / "creatives/graphics/badge.png");
    newRun();
    buildAndSettle(c);
    // build() clears the collected lines, so the count covers this second start alone.
    EXPECT_EQ(count("Failed to download graphic badge as badge.png status 500"), 1) << allLines();
    EXPECT_FALSE(fs::exists(support() / "creatives/graphics/badge.png"));
}

// A PNG that claims width by height pixels and holds no picture data: tiny as a download.
std::string claimedPng(uint32_t width, uint32_t height) {
    // PNG stores its numbers with the highest byte first: 8192 is 0x2000 and becomes the bytes 00
    // 00 20 00.
    auto be32 = [](uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
    // The header chunk is 13 bytes long: four for the width, four for the height and five for the
    // format. Those five include zero bytes, so the literal needs its explicit length or it would
    // be cut after the second byte. The result is 93 bytes whatever size it claims.
    return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + "IHDR" + be32(width) + be32(height) +
           std::string("\x08\x06\0\0\0", 5) + std::string(64, '\0');
}

TEST_F(HouseImagesTest, OnlyAPictureFitForATileIsKept) {
    const std::string html = "<!DOCTYPE html><html><body>Service moved</body></html>";
    struct Case {
        const char* package;
        std::string body;
        std::string line;  // the one warning; empty: the picture is kept
    };
    // Each body gets one check further than a plain error page. com.huge would take 256 MiB at
    // four bytes a pixel, while com.wide has few pixels but one side a single pixel over 1024, so
    // each side is limited, not just the area. com.cut keeps the whole header and 9 of the 13
    // bytes of picture data, so its size is fine and only decoding can refuse it.
    const Case cases[] = {
        {"com.page", html, "Failed to download ad unit 1x1 for com.page it is not a PNG or JPEG image"},
        {"com.huge", claimedPng(8192, 8192),
         "Failed to download ad unit 1x1 for com.huge it claims 8192 by 8192 pixels, more than an icon or "
         "tile may have (1024 by 1024)"},
        {"com.wide", claimedPng(1025, 1), "Failed to download ad unit 1x1 for com.wide it claims 1025 by 1"},
        {"com.cut", kTinyPng.substr(0, 50), "Failed to download ad unit 1x1 for com.cut it does not decode"},
        {"com.good", kTinyPng, ""},
    };
    std::vector<AppEntry> apps;
    for (const auto& c : cases) {
        // Equal rankings leave the order to the names, which the tile check below depends on.
        apps.push_back({c.package, 1});
        server.route("GET", std::string("/img/") + c.package + ".png", {.body = c.body});
    }
    // An error page a run before this one kept as a graphic counts as missing.
    writeText(support() / "creatives/graphics/install.png", html);
    const json cat = catalogue(apps);
    buildAndSettle(cat);

    EXPECT_EQ(filesIn(tiles()), std::vector<std::string>{"com.good.png"}) << allLines();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.package);
        if (!c.line.empty()) {
            EXPECT_EQ(count(c.line), 1) << allLines();
        }
        EXPECT_EQ(house->canShow(c.package, "1x1"), c.line.empty());
    }
    // Counting the common beginning as well catches a second warning with a different ending,
    // which the count of each full line would miss.
    EXPECT_EQ(count("Failed to download ad unit"), 4) << "one line a refused picture";
    EXPECT_EQ(readText(support() / "creatives/graphics/install.png"), kTinyPng) << "fetched again";
    EXPECT_EQ(count("creatives/graphics/install.png is no picture to keep"), 1) << allLines();
    // By name com.cut comes first and the rotation starts there. It has no picture, so the walk
    // moves on to com.good.
    EXPECT_EQ(tile(), "com.good");

    // Nothing refused was kept as present: the next start asks again, and keeps what now comes.
    server.route("GET", "/img/com.page.png", {.body = kTinyPng});
    newRun();
    buildAndSettle(cat);
    // The server outlives newRun and its request log covers both runs: two requests for com.page
    // are one a run, while com.good, kept the first time, has just one.
    EXPECT_EQ(targetsUnder(server, "/img/com.page"), (std::vector<std::string>{".png", ".png"}));
    EXPECT_EQ(targetsUnder(server, "/img/com.good"), std::vector<std::string>{".png"});
    EXPECT_EQ(readText(tiles() / "com.page.png"), kTinyPng);
    EXPECT_TRUE(house->canShow("com.page", "1x1"));
}

TEST_F(HouseImagesTest, HostileNamesAreRefusedAndTouchNothing) {
    // Files a sync that trusted the names would overwrite or delete.
    writeText(support() / "state-like.png", "mine");
    // Seen from creatives/1x1, two steps up is application support and three is the data folder,
    // so the first two names below point exactly at these two files.
    writeText(fx.dataDir() / "outside.png", "mine");
    // The last name has its length given, because the zero byte inside would otherwise end the
    // string at "x".
    const std::string hostile[] = {"../../state-like.png",
                                   "../../../outside.png",
                                   "/tmp/abs.png",
                                   "a\\b.png",
                                   "sub/dir.png",
                                   "..",
                                   ".",
                                   "",
                                   std::string("x\0y.png", 7)};
    json c = catalogue({{"com.good", 1}});
    int n = 0;
    for (const auto& name : hostile) {
        const std::string pkg = "com.bad" + std::to_string(n++);
        // Each bad app is a copy of the good one with its own package, so the picture's name is
        // the one thing that can get it refused. The copies are made before com.good gets its bad
        // sizes below and do not inherit them.
        c["apps"][pkg] = c["apps"]["com.good"];
        c["apps"][pkg]["Package"] = pkg;
        c["apps"][pkg]["creatives"]["1x1"]["ImageName"] = name;
    }
    c["apps"]["com.good"]["creatives"]["../up"] = {{"ImageName", "u.png"}};
    c["apps"]["com.good"]["creatives"]["2x1"] = {{"ImageName", "../../state-like.png"}};
    c["graphics"]["evil"] = "../../state-like.png";
    c["graphics"]["blank"] = "";
    buildAndSettle(c);

    ASSERT_TRUE(house->isReady()) << allLines();
    EXPECT_EQ(readText(support() / "state-like.png"), "mine");
    EXPECT_EQ(readText(fx.dataDir() / "outside.png"), "mine");
    EXPECT_FALSE(fs::exists("/tmp/abs.png"));
    EXPECT_EQ(filesIn(tiles()), (std::vector<std::string>{"com.good.png"}));
    // No 2x1 folder appears, since the one creative of that size was refused.
    EXPECT_EQ(filesIn(support() / "creatives"), (std::vector<std::string>{"1x1", "graphics"}));
    EXPECT_EQ(targetsUnder(server, "/img/"), (std::vector<std::string>{"com.good.png"}));
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(count("house ad \"com.bad" + std::to_string(i) + "\""), 1) << allLines();
    // Nine bad apps, and one more for the 2x1 creative of com.good: ten lines.
    EXPECT_EQ(count("which is not a plain file name"), n + 1) << "each bad creative has its one line";
    EXPECT_EQ(count("\"../up\" is not a plain folder name"), 1);
    EXPECT_EQ(count("graphic \"evil\" is not a plain file name"), 1);
    EXPECT_EQ(count("graphic \"blank\" is not a plain file name"), 1);
    EXPECT_EQ(house->rankings().size(), 1u);
    EXPECT_EQ(tile(), "com.good");
}

TEST_F(HouseImagesTest, ACatalogueNamingThousandsOfSizesMakesOnlyAFewFolders) {
    // Every size is a folder in application support, kept across runs: a hostile catalogue
    // must not be able to fill it with thousands of them.
    json c = catalogue({{"com.a", 2}, {"com.b", 1}});
    // The json object keeps its keys sorted, not in the order written. "1x1" and "2x1" come before
    // "s0" because digits sort before letters, which is what makes them the first sizes.
    c["apps"]["com.a"]["creatives"]["2x1"] = {{"ImageName", "wide.png"}};
    // Odd numbers go to com.a and even ones to com.b, 1500 each, so the limit has to hold over
    // both apps together.
    for (int i = 0; i < 3000; ++i)
        c["apps"][i % 2 ? "com.a" : "com.b"]["creatives"]["s" + std::to_string(i)] = {{"ImageName", "x.png"}};
    buildAndSettle(c);

    ASSERT_TRUE(house->isReady()) << allLines();
    const auto folders = filesIn(support() / "creatives");
    EXPECT_LT(folders.size(), 40u);
    EXPECT_NE(std::find(folders.begin(), folders.end(), "2x1"), folders.end()) << "the first sizes stay";
    EXPECT_EQ(house->catalogue()->sizes.size() + 1, folders.size()) << "one folder a size, and graphics";
    EXPECT_EQ(count("sizes beyond the first"), 2) << "one line an app";
    // Losing the surplus sizes does not cost an app its place in the ranking.
    EXPECT_EQ(house->rankings().size(), 2u);
}

TEST_F(HouseImagesTest, AFolderThatIsALinkIsLeftAlone) {
    // creatives/1x1 leads back to application support: clearing it would clear the player's files.
    fs::create_directories(support() / "creatives");
    // The first argument is where the link leads, the second the link itself. Its parent folder
    // must exist already, hence the line before.
    fs::create_directory_symlink(support(), tiles());
    // The catalogue does not name this file, so a clean-up that followed the link would delete it
    // as stale.
    writeText(support() / "state.json", "{\"kept\": true}");
    buildAndSettle(catalogue({{"com.a", 1}}));
    EXPECT_EQ(readText(support() / "state.json"), "{\"kept\": true}");
    // A download that followed the link would have landed here.
    EXPECT_FALSE(fs::exists(support() / "com.a.png"));
    EXPECT_EQ(count("creatives/1x1 is not a folder of the house ads' own"), 1) << allLines();
}

}  // namespace
}  // namespace house_test
