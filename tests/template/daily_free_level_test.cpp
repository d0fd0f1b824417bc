// The daily free picture: the list download and its merge, fetching the first picture not given,
// the 24-hour rule, the table of given pictures, saving on suspend, failed downloads of the list
// and of a picture, names from the list that would leave the image folder, an instance without a
// package name, and one that goes while its downloads are under way. The HTTP answers are
// scripted; one test runs the whole road against a local server.
#include "template/daily_free_level.hpp"

#include <gtest/gtest.h>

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

namespace tmpl {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// The host as the settings might write it; requests go out lower-cased.
constexpr const char* kHost = "http://Content.Example/";
// The capitals are deliberate test data: baseUrl() hands them back as written, while the two URLs
// below spell the lower-cased form that goes out.
constexpr const char* kPackage = "com.Maker.Cars";
constexpr const char* kListUrl = "http://content.example/freelevel/com.maker.cars/com.maker.cars.json";
// Routed as a folder: the fake answers every URL that begins with it, so one route serves
// truck.png and taxi_t.png alike. A route for a longer URL beneath it, such as kListUrl, has its
// own answer.
constexpr const char* kPictures = "http://content.example/freelevel/com.maker.cars/";

// The id is json rather than int so that a test can pass 1, "1" or "first". The record has no
// "rewarded" mark, as a list entry has none; the merge adds it.
json picture(const json& id, const std::string& name) {
    return {{"id", id}, {"image", name + ".png"}, {"thumbnail", name + "_t.png"}};
}

// Each test gets its own data folder, log and scripted transport, and holds at most one instance
// made by create(). A second create() in a test plays the next run of the program: what lies on
// disk stays, what was only in memory is lost.
class DailyFreeLevelTest : public ::testing::Test {
  protected:
    DailyFreeLevelTest() {
        // Tests count log lines as evidence, so the level is set before an instance exists that
        // could write one.
        logger.setGlobalLogLevel(foundation::Logger::DUMP);
        fake->route(kPictures, engine::FakeTransport::Answer::ok(200, "picture bytes"));
    }

    // A fresh instance, as the next run makes one; the list answers with `list`.
    DailyFreeLevel& create(const json& list, const std::string& package = kPackage) {
        // The route has to stand before the instance is made, because the constructor already asks
        // for the list; the answer is then handled in a later frame.
        fake->route(kListUrl, engine::FakeTransport::Answer::ok(200, list.dump()));
        // A std::string matches the other overload exactly, whereas json would need a conversion,
        // so this does not call itself.
        return create(package);
    }
    // Leaves the list's route as it is. Tests that script a failing list set their own route and
    // call this overload without arguments.
    DailyFreeLevel& create(const std::string& package = kPackage) {
        // The old instance has to go before the new one is built; assignment alone would build the
        // new one while the old still listens and downloads. A reference from an earlier create()
        // dangles from here on, so tests that create twice go on through daily.
        daily.reset();
        daily = std::make_unique<DailyFreeLevel>(
            DailyFreeLevel::Env{fx.engine(), fx.storage(), logger, http, files},
            DailyFreeLevelDef{.packageName = package, .contentHost = kHost});
        return *daily;
    }
    // Frames until every answer has come.
    void settle() {
        // The picture requests start while the list's answer is handled, so the pending count does
        // not touch zero between the two stages. The bound of five frames turns a request that
        // hangs into a failed expectation instead of an endless loop.
        for (int i = 0; i < 5 && http.pendingCount() > 0; ++i) fx.frame();
    }
    fs::path support() const { return fx.dataDir() / "application-support"; }
    fs::path images() const { return support() / "DailyFree" / "images"; }
    // Parsing throws when the file is missing or empty, so a state that was not saved fails the
    // test here.
    json savedState() const { return json::parse(std::ifstream(support() / DailyFreeLevel::kStateFile)); }
    // Call it before create(): an instance reads its state while it is constructed and would not
    // see a file written later.
    void saveState(const json& state) const {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the next line runs.
        std::ofstream(support() / DailyFreeLevel::kStateFile) << state.dump();
    }
    // URLs in the order they were asked for, over the whole test: a second create() adds to them
    // and nothing clears them.
    std::vector<std::string> urls() const {
        std::vector<std::string> out;
        for (const auto& r : fake->requests()) out.push_back(r.url);
        return out;
    }
    // Counts log entries that contain the text, not occurrences in them, since the start of the
    // test or the last logged.clear().
    int lines(const std::string& text) const {
        int n = 0;
        for (const auto& l : logged) n += l.find(text) != std::string::npos;
        return n;
    }

    // The order of these members matters. Each is built from the ones above it, and daily comes
    // last so that it is destroyed first, while the engine, client, files and logger it was given
    // still exist.
    testing_support::EngineFixture fx;
    std::vector<std::string> logged;
    foundation::Logger logger{[this](const std::string& text) { logged.push_back(text); }};
    // Held in a member of its own so that the raw pointer can be taken before the client's
    // initializer moves it away. Afterwards owned is null, and fake is valid for as long as http
    // lives.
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
    // The address keeps the capitals of host, folder and package; lower-casing happens on the way
    // to the request, as the URLs below show.
    EXPECT_EQ(d.baseUrl(), "http://Content.Example/FreeLevel/com.Maker.Cars/");

    settle();
    const json& added = d.state()->at("images");
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(added[0]["rewarded"], false);
    EXPECT_EQ(added[1]["rewarded"], false);
    // Three requests for a list of two pictures: the list, then image and thumbnail of the first.
    // Nothing of the taxi is asked for until it is the first one not given.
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
    // The event stands in for the program going to the background. Without the save, the next
    // instance would start from an empty state and the merge with known ids would not be tested.
    fx.engine().dispatchSystem({.type = engine::SystemEventType::ApplicationSuspend});
    ASSERT_EQ(savedState()["images"].size(), 2u) << "suspend saves the state";

    // Against the saved ids 1 and 2, the four entries bring two new ones, which are appended
    // behind the known ones in the order of the list.
    auto& d =
        create(json{picture("1", "truck"), picture(2, "taxi"), picture(3, "boat"), picture("4", "bus")});
    settle();
    const json& images = d.state()->at("images");
    ASSERT_EQ(images.size(), 4u) << "\"1\" and 1 are the same id";
    EXPECT_EQ(images[2]["id"], 3);
    EXPECT_EQ(images[3]["id"], "4") << "an id in a text is a number too";
    EXPECT_EQ(lines("without a numeric id"), 0);
    // The first run asks for the list and two files, the second for the list alone: 3 + 1 = 4.
    EXPECT_EQ(fake->requests().size(), 4u) << "the files of picture 1 are there already";
    // One line for each file found on disk, the image and the thumbnail.
    EXPECT_EQ(lines("[DailyFreeLevel] Not downloading"), 2);
    EXPECT_TRUE(d.canShow());
}

TEST_F(DailyFreeLevelTest, OneGiftADayThenTheNextPicture) {
    auto& d = create(json{picture(1, "truck"), picture(2, "taxi")});
    settle();
    ASSERT_TRUE(d.canShow());
    // Read just before the gift with no frame or advance between, so the stored time can be
    // compared for equality.
    const int64_t given = fx.clock().wallSeconds();
    d.rewardDailyFreeLevel();
    EXPECT_EQ(d.state()->at("lastRewardedFreebie"), given);
    EXPECT_EQ(d.state()->at("images")[0]["rewarded"], true);
    EXPECT_FALSE(d.canShow());
    EXPECT_TRUE(d.hasRewardedFreebieToday());

    constexpr double kDay = 86400;  // seconds: the gift's day is 24 hours from the gift
    // The clock is advanced in milliseconds: 86399 seconds are 86399000.
    fx.clock().advance((kDay - 1) * 1000.0);
    EXPECT_FALSE(d.canShow()) << "one second short of a day";
    // Destroying an instance does not save it, so the gift has to be written out before the next
    // create() or it would be forgotten.
    ASSERT_TRUE(d.persist());
    create(json{picture(1, "truck"), picture(2, "taxi")});
    settle();
    EXPECT_FALSE(daily->imageData()) << "nothing is prepared on the day of a gift";

    // The missing second completes the 24 hours. The same instance that was made on the day of the
    // gift now answers differently, so the rule is worked out against the clock at each call.
    fx.clock().advance(1000);
    EXPECT_FALSE(daily->hasRewardedFreebieToday());
    // The instance from the day of the gift prepared nothing, so it takes a new one to fetch a
    // picture. The saved mark on picture 1 makes it pick picture 2.
    create(json{picture(1, "truck"), picture(2, "taxi")});
    settle();
    ASSERT_TRUE(daily->canShow());
    EXPECT_EQ(daily->imageData()->at("id"), 2);
    EXPECT_EQ(urls().back(), std::string(kPictures) + "taxi_t.png");
}

// Happens when the device clock is set back after a gift. Now minus gift is -5000 seconds, which
// is less than a day, so no new picture is earned by moving the clock.
TEST_F(DailyFreeLevelTest, GiftTimeInTheFutureCountsAsToday) {
    saveState({{"images", json::array()}, {"lastRewardedFreebie", fx.clock().wallSeconds() + 5000}});
    // The list does offer a picture not yet given, so the missing image data below comes from the
    // gift time and not from an empty list.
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
    // With no list to merge, and no frame run before the question, the table comes from the saved
    // state alone.
    fake->route(kListUrl, engine::FakeTransport::Answer::ok(404));
    auto& d = create();
    const auto given = d.getRewardedFreeLevelsAndPath();
    ASSERT_TRUE(given);
    EXPECT_EQ(given->base, engine::BaseDir::ApplicationSupport);
    // The keys count positions from 1 and keep the gaps: records 1 and 3 are given, so there is no
    // key 2 for the taxi.
    ASSERT_EQ(given->levels.size(), 2u);
    ASSERT_TRUE(given->levels.contains(1));
    ASSERT_TRUE(given->levels.contains(3));
    const json& boat = given->levels.at(3);
    // The paths are relative to the base folder returned beside the table; a caller has to join
    // the two to open the file.
    EXPECT_EQ(boat["image"], "DailyFree/images/boat.png");
    EXPECT_EQ(boat["imagePath"], "DailyFree/images/boat.png");
    EXPECT_EQ(boat["thumbnailPath"], "DailyFree/images/boat_t.png");
    // The state has to keep the bare file name, because that is what gets joined to the image
    // folder and to the download address.
    EXPECT_EQ(d.state()->at("images")[2]["image"], "boat.png") << "the table holds copies";
}

// The merge does not repair a record it already knows: id 1 is in the state, so the list's truck
// adds no mark to it, and the first record marked false is the taxi.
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
        // Written anew for each case, before the creation that has to fall back on it.
        std::ofstream(support() / DailyFreeLevel::kConfigFile) << cached.dump();
        fake->route(kListUrl, c.answer);
        auto& d = create();
        settle();
        EXPECT_EQ(d.config(), cached) << c.what << ": the cached list is read";
        // No round saves its state, so each begins with an empty table; the cached truck would
        // show up here if it were merged.
        EXPECT_EQ(d.state()->at("images"), json::array()) << c.what << ": and not merged";
        EXPECT_FALSE(d.canShow()) << c.what;
        EXPECT_EQ(lines("Couldn't load remote config from"), 1) << c.what;
        EXPECT_EQ(json::parse(std::ifstream(support() / DailyFreeLevel::kConfigFile)), cached)
            << c.what << ": the failed answer does not replace the cached list";
    }
    // The requests add up over the three cases, one for the list in each.
    EXPECT_EQ(fake->requests().size(), 3u) << "no picture is fetched";
}

TEST_F(DailyFreeLevelTest, PictureThatDoesNotComeIsFetchedAgainNextTime) {
    // Only the thumbnail fails; the image is still answered by the route for the whole folder. One
    // missing file of the two is enough to keep the picture from being shown.
    fake->route(std::string(kPictures) + "truck_t.png", engine::FakeTransport::Answer::ok(404));
    auto& d = create(json{picture(1, "truck")});
    settle();
    EXPECT_FALSE(d.canShow());
    EXPECT_TRUE(fs::exists(images() / "truck.png"));
    EXPECT_FALSE(fs::exists(images() / "truck_t.png"));
    EXPECT_EQ(lines("[DailyFreeLevel] Could not download"), 1);

    fake->route(std::string(kPictures) + "truck_t.png", engine::FakeTransport::Answer::ok(200, "thumb"));
    create(json{picture(1, "truck")});
    settle();
    EXPECT_TRUE(daily->canShow());
    EXPECT_EQ(urls().back(), std::string(kPictures) + "truck_t.png");
    // The first run makes three requests (list, image, thumbnail) and the second two (list,
    // thumbnail). What lies on disk decides this, as no state was saved in between.
    EXPECT_EQ(fake->requests().size(), 5u) << "only the missing thumbnail is fetched again";
}

TEST_F(DailyFreeLevelTest, NamesThatWouldLeaveTheImageFolderAreLeftOut) {
    json climbing = picture(1, "x");
    // Two levels up from DailyFree/images is the application-support folder, where the state and
    // the cached list are kept.
    climbing["image"] = "../../freeLevelState.json";
    json nested = picture(2, "x");
    // Here the image is fine and only the thumbnail is not: one bad name is enough to drop the
    // record.
    nested["thumbnail"] = "sub/x_t.png";
    json absolute = picture(3, "x");
    absolute["image"] = "/etc/passwd";
    json noId = picture("first", "x");
    auto& d = create(json{climbing, nested, absolute, noId, picture(5, "bus")});
    settle();
    // Bad records are dropped one by one, so the good entry at the end of the list is still merged
    // and offered.
    ASSERT_EQ(d.state()->at("images").size(), 1u);
    EXPECT_EQ(d.imageData()->at("id"), 5);
    for (const auto& url : urls()) {
        EXPECT_EQ(url.find(".."), std::string::npos) << url;
        EXPECT_EQ(url.find("passwd"), std::string::npos) << url;
    }
    // Three records fail on a name (climbing, nested, absolute) and one on its id.
    EXPECT_EQ(lines("is no plain file name is left out"), 3);
    EXPECT_EQ(lines("without a numeric id is left out"), 1);
}

TEST_F(DailyFreeLevelTest, WithoutAPackageNameNothingHappens) {
    // The list has a working route, so the absence of requests is due to the empty name and not to
    // a missing answer.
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
    // There is no state to mark at this point; the call has to return without one, and the
    // persist() after it still has nothing to save.
    d.rewardDailyFreeLevel();
    EXPECT_FALSE(d.persist());
    fx.engine().dispatchSystem({.type = engine::SystemEventType::ApplicationExit});
    EXPECT_FALSE(fs::exists(support() / DailyFreeLevel::kStateFile));
}

TEST_F(DailyFreeLevelTest, InstanceThatGoesHearsNothingMore) {
    create(json{picture(1, "truck")});
    fx.frame();  // the list came; both pictures are under way
    ASSERT_EQ(http.pendingCount(), 2u);
    daily.reset();
    EXPECT_EQ(http.pendingCount(), 0u) << "its downloads go with it";
    settle();
    // A listener left behind would be called for an instance that is gone. The missing state file
    // shows that nobody answered the event.
    fx.engine().dispatchSystem({.type = engine::SystemEventType::ApplicationSuspend});
    EXPECT_FALSE(fs::exists(support() / DailyFreeLevel::kStateFile)) << "and so does its listener";
}

TEST_F(DailyFreeLevelTest, WholeRoadOverALocalServer) {
    testing_support::LocalHttpServer server;
    server.route("GET", "/freelevel/com.maker.cars/com.maker.cars.json",
                 {.body = json{picture(1, "Truck")}.dump()});
    // Answers for both Truck.png and Truck_t.png. The route spells the name as the list does, with
    // its capital, beneath lower-cased folders.
    server.route("GET", "/freelevel/com.maker.cars/Truck", {.body = "picture bytes"});
    // A second client on the same engine, driven by the same fx.frame(). It is declared before the
    // instance that uses it and so outlives it.
    engine::HttpClient real(fx.engine().frameSteps(), fx.engine().log(),
                            std::make_unique<engine::CurlTransport>());
    DailyFreeLevel d({fx.engine(), fx.storage(), logger, real, files},
                     {.packageName = kPackage, .contentHost = server.baseUrl() + "/"});
    // The server answers in real time, so a fixed number of frames would not do; settle() would
    // not help either, as it watches the scripted client.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!d.canShow() && std::chrono::steady_clock::now() < end) {
        fx.frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(d.canShow());
    std::vector<std::string> targets;
    for (const auto& r : server.requests()) targets.push_back(r.target);
    EXPECT_EQ(targets.size(), 3u);
    EXPECT_EQ(targets[0], "/freelevel/com.maker.cars/com.maker.cars.json");
    std::ifstream in(images() / "Truck.png");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "picture bytes");
}

TEST_F(DailyFreeLevelTest, AFullScreenPictureFitsUnderItsCapAndNothingLarger) {
    // A full-screen picture at scale 4 can weigh far more than the client's default 4 MiB.
    testing_support::LocalHttpServer server;
    // 6u << 20 is 6291456 bytes: over the 4194304 of the default and under the 16777216 of the
    // picture's own cap.
    const std::string big(6u << 20, 'p');
    server.route("GET", "/freelevel/com.maker.cars/com.maker.cars.json",
                 {.body = json{picture(1, "truck"), picture(2, "taxi")}.dump()});
    // The route serves the image and the thumbnail, so both have to pass the cap.
    server.route("GET", "/freelevel/com.maker.cars/truck", {.body = big});
    engine::HttpClient real(fx.engine().frameSteps(), fx.engine().log(),
                            std::make_unique<engine::CurlTransport>());
    // Each call is a new run over the same folder. The state is not saved between them, so picture
    // 1 is the one offered both times.
    auto run = [&] {
        DailyFreeLevel d({fx.engine(), fx.storage(), logger, real, files},
                         {.packageName = kPackage, .contentHost = server.baseUrl() + "/"});
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // At least one frame runs before the first check. In the first run the wait also goes on
        // until the server has seen a request; in the second that part is already met, and the
        // pending count alone decides.
        do {
            fx.frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        } while ((real.pendingCount() > 0 || server.requests().empty()) &&
                 std::chrono::steady_clock::now() < end);
        return d.canShow();
    };
    EXPECT_TRUE(run()) << "6 MiB pictures are kept";
    EXPECT_EQ(fs::file_size(images() / "truck.png"), big.size());
    EXPECT_EQ(fs::file_size(images() / "truck_t.png"), big.size());

    // Past 16 MiB the answer is cut off, and the picture is not offered.
    fs::remove(images() / "truck_t.png");
    // One byte over the cap. This longer route takes the thumbnail from the truck route, while
    // truck.png is still on disk and is not asked for again.
    server.route("GET", "/freelevel/com.maker.cars/truck_t", {.body = std::string((16u << 20) + 1, 't')});
    logged.clear();
    EXPECT_FALSE(run());
    // What had arrived before the cut must not stay under the final name, or the next run would
    // take it for a finished download.
    EXPECT_FALSE(fs::exists(images() / "truck_t.png"));
    EXPECT_EQ(lines("Could not download truck_t.png"), 1);
}

}  // namespace
}  // namespace tmpl
