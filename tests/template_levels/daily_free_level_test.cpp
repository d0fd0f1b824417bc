// The daily free picture: the list download and its merge, fetching the first picture not given,
// the 24-hour rule, the table of given pictures, saving on suspend, failed downloads of the list
// and of a picture, names from the list that would leave the image folder, an instance without a
// package name, one that goes while its downloads are under way, and downloads that are no
// picture fit for their use. The HTTP answers are scripted; two tests run the whole road against a
// local server.
#include "template_levels/daily_free_level.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/net/curl_transport.hpp"
#include "engine/platform/headless/fake_transport.hpp"
#include "support/engine_fixture.hpp"
#include "support/local_http_server.hpp"
#include "support/png_bytes.hpp"

namespace tmpl {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// The host as the settings might write it; requests go out lower-cased.
constexpr const char* kHost = "http://Content.Example/";
// Mixed case on purpose: baseUrl() returns it unchanged, whereas the two addresses below are what
// the transport sees.
constexpr const char* kPackage = "com.Maker.Cars";
constexpr const char* kListUrl = "http://content.example/freelevel/com.maker.cars/com.maker.cars.json";
// A route on this folder answers for every file beneath it, unless a test scripts a longer address
// of its own.
constexpr const char* kPictures = "http://content.example/freelevel/com.maker.cars/";
// A real image of 2 by 2 pixels, since downloads are decoded before they are kept and plain text
// would be refused.
const std::string kPng = testing_support::pngPicture(2, 2);

// Taking the id as json lets a test write it as a number, a numeric text or a word. "truck"
// becomes truck.png and truck_t.png, and the "rewarded" mark is left for the merge to add.
json picture(const json& id, const std::string& name) {
    return {{"id", id}, {"image", name + ".png"}, {"thumbnail", name + "_t.png"}};
}

// Holds the data folder, the log and the scripted transport for one test. Calling create() again
// simulates a restart: files remain, while anything not persisted is gone.
class DailyFreeLevelTest : public ::testing::Test {
  protected:
    DailyFreeLevelTest() {
        logger.setGlobalLogLevel(foundation::Logger::DUMP);
        fake->route(kPictures, engine::FakeTransport::Answer::ok(200, kPng));
    }

    // A fresh instance, as the next run makes one; the list answers with `list`.
    DailyFreeLevel& create(const json& list, const std::string& package = kPackage) {
        // Scripted first, because construction sends the request for the list.
        fake->route(kListUrl, engine::FakeTransport::Answer::ok(200, list.dump()));
        return create(package);
    }
    // Uses whatever answer the list's route has at the moment, which is how the tests with a
    // failing list come in.
    DailyFreeLevel& create(const std::string& package = kPackage) {
        // Without this the new instance would be built while the old one still had its listener
        // and downloads. References returned earlier are invalid after this line.
        daily.reset();
        daily = std::make_unique<DailyFreeLevel>(
            DailyFreeLevel::Env{fx.engine(), fx.storage(), logger, http, files},
            DailyFreeLevelDef{.packageName = package, .contentHost = kHost});
        return *daily;
    }
    // Frames until every answer has come and every picture that came is checked (at most 5 s).
    void settle(const engine::HttpClient& client) {
        // Real time instead of a count of frames, because the check of a picture does not end at a
        // fixed frame.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // A picture waits under a name ending in .download until it is checked. By then its
        // request is no longer pending, so the client's count alone would end the wait too early.
        auto staging = [&] {
            // The error code keeps the iterator from throwing when the folder is not there, as for
            // an instance without a package name, or when a file is renamed or removed during the
            // walk. Either way the walk ends and the outer loop looks again after the next frame
            // if requests are pending.
            std::error_code ec;
            for (fs::directory_iterator it(images(), ec), last; !ec && it != last; it.increment(ec))
                if (it->path().extension() == ".download") return true;
            return false;
        };
        // Runs one frame before the first look, so an answer that is ready gets handled even if
        // nothing seems to be pending.
        do {
            fx.frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } while ((client.pendingCount() > 0 || staging()) && std::chrono::steady_clock::now() < end);
        fx.frame();  // the answer of a check that ended after the last frame
    }
    // For instances made by create(). A test with its own client has to pass that client, or the
    // wait would watch the wrong one.
    void settle() { settle(http); }
    fs::path support() const { return fx.dataDir() / "application-support"; }
    fs::path images() const { return support() / "DailyFree" / "images"; }
    // A missing state file makes the parse throw, which fails the test.
    json savedState() const { return json::parse(std::ifstream(support() / DailyFreeLevel::kStateFile)); }
    // Has to run before create(), since the state is read during construction.
    void saveState(const json& state) const {
        std::ofstream(support() / DailyFreeLevel::kStateFile) << state.dump();
    }
    // Covers all requests since the test began, in order, across several instances.
    std::vector<std::string> urls() const {
        std::vector<std::string> out;
        for (const auto& r : fake->requests()) out.push_back(r.url);
        return out;
    }
    // An entry that holds the text twice still counts once. Tests that repeat a step clear the log
    // first to count for that step alone.
    int lines(const std::string& text) const {
        int n = 0;
        for (const auto& l : logged) n += l.find(text) != std::string::npos;
        return n;
    }

    // Destruction runs from the bottom up: daily goes first and can still cancel its requests in
    // http and use the engine, which go after it.
    testing_support::EngineFixture fx;
    std::vector<std::string> logged;
    foundation::Logger logger{[this](const std::string& text) { logged.push_back(text); }};
    // Created apart from the client so that fake can be set before ownership moves on; from then
    // on this pointer is null.
    std::unique_ptr<engine::FakeTransport> owned = std::make_unique<engine::FakeTransport>();
    engine::FakeTransport* fake = owned.get();  // the client owns it from here on
    engine::HttpClient http{fx.engine().frameSteps(), fx.engine().log(), std::move(owned)};
    foundation::FileHelper files{fx.storage(), logger};
    std::unique_ptr<DailyFreeLevel> daily;
};

TEST_F(DailyFreeLevelTest, FirstCreationAddsTheListAndFetchesTheFirstPicture) {
    auto& d = create(json{picture(1, "truck"), picture(2, "taxi")});
    EXPECT_FALSE(d.canShow());
    EXPECT_EQ(d.state()->at("images"), json::array()) << "the list answers after creation";
    EXPECT_TRUE(fs::is_directory(images()));
    EXPECT_EQ(d.baseUrl(), "http://Content.Example/FreeLevel/com.Maker.Cars/");

    settle();
    const json& added = d.state()->at("images");
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(added[0]["rewarded"], false);
    EXPECT_EQ(added[1]["rewarded"], false);
    // The list, then the two files of the first picture. The second picture costs no traffic until
    // its turn comes.
    EXPECT_EQ(urls(), (std::vector<std::string>{kListUrl, std::string(kPictures) + "truck.png",
                                                std::string(kPictures) + "truck_t.png"}));
    EXPECT_TRUE(fs::exists(images() / "truck.png"));
    EXPECT_TRUE(fs::exists(images() / "truck_t.png"));
    EXPECT_TRUE(fs::exists(support() / DailyFreeLevel::kConfigFile));
    EXPECT_TRUE(d.canShow());
    EXPECT_EQ(d.imageData()->at("id"), 1);
    EXPECT_EQ(lines("Successfully loaded remote config from"), 1);
}

TEST_F(DailyFreeLevelTest, LaterCreationAddsOnlyNewIdsAndFetchesOnlyMissingFiles) {
    create(json{picture(1, "truck"), picture(2, "taxi")});
    settle();
    // Suspending is what writes the state here; the next create() reads it back and so knows ids 1
    // and 2.
    fx.engine().dispatchSystem({.type = engine::SystemEventType::ApplicationSuspend});
    ASSERT_EQ(savedState()["images"].size(), 2u) << "suspend saves the state";

    // "1" and 2 match saved records, 3 and "4" are new. The new ones go to the end, and "4" keeps
    // its text form in the state.
    auto& d =
        create(json{picture("1", "truck"), picture(2, "taxi"), picture(3, "boat"), picture("4", "bus")});
    settle();
    const json& images = d.state()->at("images");
    ASSERT_EQ(images.size(), 4u) << "\"1\" and 1 are the same id";
    EXPECT_EQ(images[2]["id"], 3);
    EXPECT_EQ(images[3]["id"], "4") << "an id in a text is a number too";
    EXPECT_EQ(lines("without a numeric id"), 0);
    // Three requests in the first run and only the list in the second.
    EXPECT_EQ(fake->requests().size(), 4u) << "the files of picture 1 are there already";
    EXPECT_EQ(lines("[DailyFreeLevel] Not downloading"), 2);
    EXPECT_TRUE(d.canShow());
}

TEST_F(DailyFreeLevelTest, OneGiftADayThenTheNextPicture) {
    auto& d = create(json{picture(1, "truck"), picture(2, "taxi")});
    settle();
    ASSERT_TRUE(d.canShow());
    // Nothing moves the clock between this line and the gift, so an exact comparison holds.
    const int64_t given = fx.clock().wallSeconds();
    d.rewardDailyFreeLevel();
    EXPECT_EQ(d.state()->at("lastRewardedFreebie"), given);
    EXPECT_EQ(d.state()->at("images")[0]["rewarded"], true);
    EXPECT_FALSE(d.canShow());
    EXPECT_TRUE(d.hasRewardedFreebieToday());

    constexpr double kDay = 86400;  // seconds: the gift's day is 24 hours from the gift
    // advance() takes milliseconds, so this is 86399 seconds after the gift.
    fx.clock().advance((kDay - 1) * 1000.0);
    EXPECT_FALSE(d.canShow()) << "one second short of a day";
    // The gift is only in memory until now, and destroying the instance would not write it.
    ASSERT_TRUE(d.persist());
    create(json{picture(1, "truck"), picture(2, "taxi")});
    settle();
    EXPECT_FALSE(daily->imageData()) << "nothing is prepared on the day of a gift";

    // Now the full 24 hours have passed, and the instance made during them says so without being
    // rebuilt: the answer depends on the clock at the time of the call.
    fx.clock().advance(1000);
    EXPECT_FALSE(daily->hasRewardedFreebieToday());
    // Pictures are prepared when the list has come, so a new instance is needed; the saved mark
    // makes it pass over picture 1.
    create(json{picture(1, "truck"), picture(2, "taxi")});
    settle();
    ASSERT_TRUE(daily->canShow());
    EXPECT_EQ(daily->imageData()->at("id"), 2);
    EXPECT_EQ(urls().back(), std::string(kPictures) + "taxi_t.png");
}

// The difference from now to the gift is negative, -5000 seconds, and so below one day. Setting
// the clock back brings no second gift.
TEST_F(DailyFreeLevelTest, GiftTimeInTheFutureCountsAsToday) {
    saveState({{"images", json::array()}, {"lastRewardedFreebie", fx.clock().wallSeconds() + 5000}});
    auto& d = create(json{picture(1, "truck")});
    settle();
    EXPECT_TRUE(d.hasRewardedFreebieToday());
    EXPECT_FALSE(d.imageData());
}

TEST_F(DailyFreeLevelTest, GivenPicturesAreListedAtTheirPositions) {
    json a = picture(1, "truck"), b = picture(2, "taxi"), c = picture(3, "boat"), u = picture(4, "bus");
    a["rewarded"] = true;
    b["rewarded"] = false;
    c["rewarded"] = true;  // u has no mark: it is never offered
    saveState({{"images", {a, b, c, u}}});
    // A failing list keeps the merge out of the picture, and the question is asked before a frame
    // has run: the answer rests on the saved records.
    fake->route(kListUrl, engine::FakeTransport::Answer::ok(404));
    auto& d = create();
    const auto given = d.getRewardedFreeLevelsAndPath();
    ASSERT_TRUE(given);
    EXPECT_EQ(given->base, engine::BaseDir::ApplicationSupport);
    // Only the records marked true are in the table, under their positions counted from 1. The
    // unmarked fourth one counts as not given as well.
    ASSERT_EQ(given->levels.size(), 2u);
    ASSERT_TRUE(given->levels.contains(1));
    ASSERT_TRUE(given->levels.contains(3));
    const json& boat = given->levels.at(3);
    // Relative to the base folder above, not to the image folder; the state itself goes on holding
    // the bare name.
    EXPECT_EQ(boat["image"], "DailyFree/images/boat.png");
    EXPECT_EQ(boat["imagePath"], "DailyFree/images/boat.png");
    EXPECT_EQ(boat["thumbnailPath"], "DailyFree/images/boat_t.png");
    EXPECT_EQ(d.state()->at("images")[2]["image"], "boat.png") << "the table holds copies";
}

// Id 1 is already known, so the merge leaves its record alone and does not add the mark. The
// choice therefore falls on the second record.
TEST_F(DailyFreeLevelTest, RecordWithoutTheMarkIsNeverOffered) {
    json unmarked = picture(1, "truck");
    json open = picture(2, "taxi");
    open["rewarded"] = false;
    saveState({{"images", {unmarked, open}}});
    auto& d = create(json{picture(1, "truck"), picture(2, "taxi")});
    settle();
    ASSERT_TRUE(d.imageData());
    EXPECT_EQ(d.imageData()->at("id"), 2);
}

TEST_F(DailyFreeLevelTest, ListThatDoesNotComeLeavesTheCachedListUnmerged) {
    const json cached = json{picture(1, "truck")};
    struct Case {
        const char* what;
        engine::FakeTransport::Answer answer;
    };
    const Case cases[] = {
        {"404", engine::FakeTransport::Answer::ok(404, "not here")},
        {"500", engine::FakeTransport::Answer::ok(500, "broken")},
        {"no network", engine::FakeTransport::Answer::failure("no network")},
    };
    for (const Case& c : cases) {
        logged.clear();
        // Each round puts the cached list back before the instance is made that has to read it.
        std::ofstream(support() / DailyFreeLevel::kConfigFile) << cached.dump();
        fake->route(kListUrl, c.answer);
        auto& d = create();
        settle();
        EXPECT_EQ(d.config(), cached) << c.what << ": the cached list is read";
        // Rounds do not save their state, so an entry seen here could only come from merging the
        // cached list.
        EXPECT_EQ(d.state()->at("images"), json::array()) << c.what << ": and not merged";
        EXPECT_FALSE(d.canShow()) << c.what;
        EXPECT_EQ(lines("Couldn't load remote config from"), 1) << c.what;
        EXPECT_EQ(json::parse(std::ifstream(support() / DailyFreeLevel::kConfigFile)), cached)
            << c.what << ": the failed answer does not replace the cached list";
    }
    // One request for the list in each of the three rounds.
    EXPECT_EQ(fake->requests().size(), 3u) << "no picture is fetched";
}

TEST_F(DailyFreeLevelTest, PictureThatDoesNotComeIsFetchedAgainNextTime) {
    // Overrides the folder's route for this one file. The image arrives and is kept, yet the
    // picture is shown only with both files.
    fake->route(std::string(kPictures) + "truck_t.png", engine::FakeTransport::Answer::ok(404));
    auto& d = create(json{picture(1, "truck")});
    settle();
    EXPECT_FALSE(d.canShow());
    EXPECT_TRUE(fs::exists(images() / "truck.png"));
    EXPECT_FALSE(fs::exists(images() / "truck_t.png"));
    EXPECT_EQ(lines("[DailyFreeLevel] Could not download"), 1);

    fake->route(std::string(kPictures) + "truck_t.png", engine::FakeTransport::Answer::ok(200, kPng));
    create(json{picture(1, "truck")});
    settle();
    EXPECT_TRUE(daily->canShow());
    EXPECT_EQ(urls().back(), std::string(kPictures) + "truck_t.png");
    // List, image and thumbnail in the first run, list and thumbnail in the second: 3 + 2.
    EXPECT_EQ(fake->requests().size(), 5u) << "only the missing thumbnail is fetched again";
}

TEST_F(DailyFreeLevelTest, OnlyAPictureFitForItsUseIsKept) {
    // The picture fills the screen; the thumbnail is a tile.
    const std::string page = "<!DOCTYPE html><html><body>Service moved</body></html>";
    // One pixel too wide for a tile (1024) but well within a full-screen picture (4096), so the
    // same bytes are kept as an image and refused as a thumbnail.
    const std::string wide = testing_support::pngPicture(1025, 1);
    struct Case {
        const char* what;
        std::string image, thumbnail;
        std::string line;  // the one warning; empty: both are kept
    };
    // Each refused case has one bad file and one good one, which shows that the two are judged
    // apart. The cases go from wrong format and claimed size, read from the header, to a file that
    // has a header but fails to decode.
    const Case cases[] = {
        {"an error page served with 200", page, kPng,
         "truck.png " + std::string(kPictures) + "truck.png it is not a PNG or JPEG image"},
        {"a small file claiming a huge picture", testing_support::pngClaiming(8192, 8192), kPng,
         "it claims 8192 by 8192 pixels, more than a full-screen picture may have (4096 by 4096)"},
        {"a thumbnail wider than a tile", wide, wide,
         "truck_t.png " + std::string(kPictures) +
             "truck_t.png it claims 1025 by 1 pixels, more than an icon or tile may have (1024 by 1024)"},
        {"a header cut short of its picture", kPng.substr(0, 40), kPng, "it does not decode"},
        {"pictures fit for their use", wide, kPng, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A file kept from the previous case would not be fetched again, and the case would test
        // nothing. The creation below makes the folder anew.
        fs::remove_all(images());
        logged.clear();
        fake->route(std::string(kPictures) + "truck.png", engine::FakeTransport::Answer::ok(200, c.image));
        fake->route(std::string(kPictures) + "truck_t.png",
                    engine::FakeTransport::Answer::ok(200, c.thumbnail));
        auto& d = create(json{picture(1, "truck")});
        settle();
        const bool kept = c.line.empty();
        EXPECT_EQ(d.canShow(), kept);
        EXPECT_EQ(lines("[DailyFreeLevel] Could not download"), kept ? 0 : 1);
        if (!kept) {
            // Each text names the reason for the refusal; if it is missing, the last log line is
            // printed to show what was said instead.
            EXPECT_EQ(lines(c.line), 1) << logged.back();
        }
        std::vector<std::string> there;
        // Lists the whole folder instead of asking for two names, so a leftover staging file would
        // show up as well.
        for (const auto& f : fs::directory_iterator(images())) there.push_back(f.path().filename().string());
        // The order of a directory walk is not specified, so it is sorted to compare with the list
        // below.
        std::sort(there.begin(), there.end());
        // Of the images in the table only these two fit. A case added with another good image has
        // to be added here too.
        const bool imageFits = c.image == wide || c.image == kPng;
        std::vector<std::string> expected;
        if (imageFits) expected.push_back("truck.png");
        // A good file is kept even when its partner was refused, so the next run has only the
        // refused one to fetch.
        if (c.thumbnail == kPng) expected.push_back("truck_t.png");
        EXPECT_EQ(there, expected) << "nothing refused is kept, not even under a staging name";
    }

    // What was refused is fetched again by the next creation, and kept once it is a picture.
    fs::remove(images() / "truck_t.png");
    fake->route(std::string(kPictures) + "truck_t.png", engine::FakeTransport::Answer::ok(200, page));
    create(json{picture(1, "truck")});
    settle();
    EXPECT_FALSE(daily->canShow());
    fake->route(std::string(kPictures) + "truck_t.png", engine::FakeTransport::Answer::ok(200, kPng));
    // Taken after the refused attempt, so that only the requests of the last creation are counted.
    const size_t asked = fake->requests().size();
    create(json{picture(1, "truck")});
    settle();
    EXPECT_EQ(urls().back(), std::string(kPictures) + "truck_t.png");
    EXPECT_EQ(fake->requests().size(), asked + 2) << "the list and the thumbnail refused before";
    EXPECT_TRUE(daily->canShow());
}

TEST_F(DailyFreeLevelTest, NamesThatWouldLeaveTheImageFolderAreLeftOut) {
    json climbing = picture(1, "x");
    // Climbs from DailyFree/images to application-support, the folder of the state file.
    climbing["image"] = "../../freeLevelState.json";
    json nested = picture(2, "x");
    // A subfolder is refused too, although it would stay inside the image folder: a name has to be
    // a plain file name.
    nested["thumbnail"] = "sub/x_t.png";
    json absolute = picture(3, "x");
    absolute["image"] = "/etc/passwd";
    // A text is accepted as an id only if it is a number, so "first" drops the record while "4"
    // would not.
    json noId = picture("first", "x");
    auto& d = create(json{climbing, nested, absolute, noId, picture(5, "bus")});
    settle();
    // Five entries go in, and the four bad ones do not stop the last from being merged.
    ASSERT_EQ(d.state()->at("images").size(), 1u);
    EXPECT_EQ(d.imageData()->at("id"), 5);
    for (const auto& url : urls()) {
        EXPECT_EQ(url.find(".."), std::string::npos) << url;
        EXPECT_EQ(url.find("passwd"), std::string::npos) << url;
    }
    EXPECT_EQ(lines("is no plain file name is left out"), 3);
    EXPECT_EQ(lines("without a numeric id is left out"), 1);
}

TEST_F(DailyFreeLevelTest, WithoutAPackageNameNothingHappens) {
    // The list could be fetched, so the empty request log shows that the instance never tried.
    auto& d = create(json{picture(1, "truck")}, "");
    settle();
    EXPECT_EQ(lines("Can not initialize DailyFreeLevel. Empty PackageName"), 1);
    EXPECT_TRUE(fake->requests().empty());
    EXPECT_FALSE(d.state());
    EXPECT_FALSE(d.canShow());
    EXPECT_FALSE(d.hasRewardedFreebieToday());
    EXPECT_FALSE(d.getRewardedFreeLevelsAndPath());
    EXPECT_FALSE(d.baseUrl());
    EXPECT_FALSE(d.prepareFreeLevel());
    // Marks nothing, as there is no state; persist() then reports that nothing was saved.
    d.rewardDailyFreeLevel();
    EXPECT_FALSE(d.persist());
    fx.engine().dispatchSystem({.type = engine::SystemEventType::ApplicationExit});
    EXPECT_FALSE(fs::exists(support() / DailyFreeLevel::kStateFile));
}

TEST_F(DailyFreeLevelTest, InstanceThatGoesHearsNothingMore) {
    create(json{picture(1, "truck")});
    fx.frame();  // the list came; both pictures are under way
    ASSERT_EQ(http.pendingCount(), 2u);
    // The instance is destroyed with two requests open. Their answers must not reach it, so it has
    // to withdraw them.
    daily.reset();
    EXPECT_EQ(http.pendingCount(), 0u) << "its downloads go with it";
    settle();
    // If the instance were still registered, this would run code on a destroyed object; no state
    // file means no one saved.
    fx.engine().dispatchSystem({.type = engine::SystemEventType::ApplicationSuspend});
    EXPECT_FALSE(fs::exists(support() / DailyFreeLevel::kStateFile)) << "and so does its listener";
}

TEST_F(DailyFreeLevelTest, WholeRoadOverALocalServer) {
    testing_support::LocalHttpServer server;
    server.route("GET", "/freelevel/com.maker.cars/com.maker.cars.json",
                 {.body = json{picture(1, "Truck")}.dump()});
    // One route for Truck.png and Truck_t.png, with the capital as the list gives it.
    server.route("GET", "/freelevel/com.maker.cars/Truck", {.body = kPng});
    // Steps with the same fx.frame() as the scripted client and lives longer than the instance
    // declared after it.
    engine::HttpClient real(fx.engine().frameSteps(), fx.engine().log(),
                            std::make_unique<engine::CurlTransport>());
    DailyFreeLevel d({fx.engine(), fx.storage(), logger, real, files},
                     {.packageName = kPackage, .contentHost = server.baseUrl() + "/"});
    settle(real);
    ASSERT_TRUE(d.canShow());
    std::vector<std::string> targets;
    for (const auto& r : server.requests()) targets.push_back(r.target);
    EXPECT_EQ(targets.size(), 3u);
    // Only the first place is fixed, since no picture is known before the list has come; for the
    // other two the count is enough.
    EXPECT_EQ(targets[0], "/freelevel/com.maker.cars/com.maker.cars.json");
    std::ifstream in(images() / "Truck.png");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), kPng);
}

TEST_F(DailyFreeLevelTest, AFullScreenPictureFitsUnderItsCapAndNothingLarger) {
    // A full-screen picture at scale 4 can weigh far more than the client's default 4 MiB.
    testing_support::LocalHttpServer server;
    // Heavy in bytes but only 4 by 4 pixels, so the limit on weight is tested and the limit on
    // pixels is not touched. 6u << 20 is 6291456, against a default of 4194304.
    const std::string big = testing_support::pngPicture(4, 4, 6u << 20);
    server.route("GET", "/freelevel/com.maker.cars/com.maker.cars.json",
                 {.body = json{picture(1, "truck"), picture(2, "taxi")}.dump()});
    server.route("GET", "/freelevel/com.maker.cars/truck", {.body = big});
    engine::HttpClient real(fx.engine().frameSteps(), fx.engine().log(),
                            std::make_unique<engine::CurlTransport>());
    // A separate instance for each call, over the same folder. canShow() is asked before the
    // instance goes out of scope, and as its state is not saved, both calls offer picture 1.
    auto run = [&] {
        DailyFreeLevel d({fx.engine(), fx.storage(), logger, real, files},
                         {.packageName = kPackage, .contentHost = server.baseUrl() + "/"});
        settle(real);
        return d.canShow();
    };
    EXPECT_TRUE(run()) << "6 MiB pictures are kept";
    EXPECT_EQ(fs::file_size(images() / "truck.png"), big.size());
    EXPECT_EQ(fs::file_size(images() / "truck_t.png"), big.size());

    // Past 16 MiB the answer is cut off, and the picture is not offered.
    fs::remove(images() / "truck_t.png");
    // 16777217 bytes, one over the cap. Only the thumbnail is routed here; the image from the
    // first run is still on disk.
    server.route("GET", "/freelevel/com.maker.cars/truck_t", {.body = std::string((16u << 20) + 1, 't')});
    // Leaves only the second run's lines to be counted.
    logged.clear();
    EXPECT_FALSE(run());
    EXPECT_FALSE(fs::exists(images() / "truck_t.png"));
    EXPECT_EQ(lines("Could not download truck_t.png"), 1);
}

}  // namespace
}  // namespace tmpl
