// The older cross-promotion on the scripted transport and a fresh documents folder: which app a
// promotion file and the local record lead to, which picture slot it lands in, what a failed
// download leaves, which picture is kept, and what getPromotionData shows.
#include "telemetry/remote_promotion.hpp"

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "engine/platform/headless/fake_transport.hpp"
#include "support/engine_fixture.hpp"
#include "support/png_bytes.hpp"

namespace {

using engine::FakeTransport;
using nlohmann::json;
using telemetry::RemotePromotion;

// Ends in a slash because file names are appended to it directly. The constructor also routes this
// bare folder to a picture, and that answer serves the packages for which a test sets no route of
// its own.
constexpr const char* kHost = "https://files.test/promo/";
constexpr const char* kSelf = "com.me.self";
constexpr const char* kBase = "market://details?id=";
const std::string kPng = testing_support::pngPicture(2, 2);

// The app's own link is what the apple store uses. For the other targets tested here the record's
// link is the base link with the package name appended, so this field goes unused there.
json app(const std::string& package, bool active = true) {
    return {{"packageName", package},
            {"link", "https://apple.test/" + package},
            {"text", "Play " + package},
            {"active", active}};
}
json multiple(json apps) {
    return {{"promotionType", "multiple"}, {"promoteApps", std::move(apps)}, {"baseLink", kBase}};
}
// The apps are the rotation to fall back on when the single app is the running app itself. The
// default is an explicit empty array because a bare {} would give a JSON null, not a list.
json single(int id, const std::string& package, json apps = json::array()) {
    return {{"promotionType", "single"},
            {"singlePromoteApp",
             {{"id", id},
              {"packageName", package},
              {"link", "https://apple.test/" + package},
              {"text", "Try " + package}}},
            {"promoteApps", std::move(apps)},
            {"baseLink", kBase}};
}
json fileFor(const std::string& store, json entry) {
    return {{"links", {{store, std::move(entry)}}}};
}

class RemotePromotionTest : public ::testing::Test {
  protected:
    RemotePromotionTest() {
        auto transport = std::make_unique<FakeTransport>();
        // The raw pointer has to be taken before the move hands the transport to the client. Tests
        // script answers and read requests through it, so it must not be used once the client is
        // gone.
        fake = transport.get();
        http = std::make_unique<engine::HttpClient>(fixture.engine().frameSteps(), fixture.engine().log(),
                                                    std::move(transport));
        fake->route(kHost, FakeTransport::Answer::ok(200, kPng));
    }
    // Builds the module without starting it, so a test can query it before start() or give it an
    // empty host. kSelf is passed as the running app's package, which the rotation and single
    // cases compare against.
    std::unique_ptr<RemotePromotion> make(const std::string& store = "google",
                                          const std::string& host = kHost) {
        return std::make_unique<RemotePromotion>(
            *http, fixture.storage(), fixture.engine().clock(), logger,
            telemetry::RemotePromotionDef{.hostFolder = host, .packageName = kSelf, .storeTarget = store},
            fixture.engine().completions(), fixture.engine().platform().renderer().decodeCheck());
    }
    // The route stays in place across runs, so one call can serve several of them; a later call
    // puts a new file in its place.
    void serve(const json& file) {
        fake->route(std::string(kHost) + "promotion.json", FakeTransport::Answer::ok(200, file.dump()));
    }
    // One run: the module loads, every answer arrives and the picture that came is checked.
    std::unique_ptr<RemotePromotion> run(const std::string& store = "google") {
        auto promo = make(store);
        promo->start();
        // A picture waits under one of these dotted names while it is checked. Its request is no
        // longer pending by then, so waiting on the pending count alone would end the run before
        // the slot and the record are written.
        auto staging = [&] {
            for (const char* slot : {".promo1.png.download", ".promo2.png.download"})
                if (std::filesystem::exists(documents(slot))) return true;
            return false;
        };
        // Real time, not the fixture's clock. When it runs out the loop simply ends and the test's
        // own expectations fail, so a run that gets stuck does not hang the suite.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // One frame runs before the condition is first read. The short sleep leaves time for a
        // check that works beside the frames.
        do {
            fixture.frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } while ((http->pendingCount() > 0 || staging()) && std::chrono::steady_clock::now() < end);
        fixture.frame();  // the answer of a check that ended after the last frame
        return promo;
    }
    std::filesystem::path documents(const std::string& name) {
        return fixture.storage().dirs().documents / name;
    }
    // The temporary stream is closed at the end of the statement, so the whole record is on disk
    // before a run reads it.
    void writeRecord(const json& record) { std::ofstream(documents("promotion.json")) << record.dump(); }
    // A missing file gives a JSON null, which compares equal to the null that stands for no record
    // in the tables. A file that does not parse throws and so fails the test.
    json record() {
        std::ifstream in(documents("promotion.json"));
        if (!in) return nullptr;
        return json::parse(in);
    }
    // Returns the file's raw content. A missing file reads as an empty string, so a comparison
    // with expected bytes fails for it without a separate existence check.
    std::string slot(const std::string& name) {
        std::ifstream in(documents(name));
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Addresses in the order they were requested since the fixture was built. The list is not
    // reset between runs, so a test that loops must use the last entry or a difference in size.
    std::vector<std::string> urls() const {
        std::vector<std::string> out;
        for (const auto& r : fake->requests()) out.push_back(r.url);
        return out;
    }

    // Members are destroyed in reverse order, so the client goes before the engine whose frame
    // steps and log it was built on. Keep http declared below fixture.
    testing_support::EngineFixture fixture;
    std::vector<std::string> lines;
    foundation::Logger logger{[this](const std::string& line) { lines.push_back(line); }};
    FakeTransport* fake = nullptr;
    std::unique_ptr<engine::HttpClient> http;
};

TEST_F(RemotePromotionTest, TheChoiceFollowsTheFileAndTheRecord) {
    const json three = {app("a"), app(kSelf), app("c")};
    struct Case {
        const char* what;
        json before;  // the local record, or null
        json entry;   // the store's entry of the promotion file
        json after;   // the record written, or null when it stays as it was
    };
    const int64_t t = 1767225600;  // the fixture's wall clock
    // This rotation has ten seconds left, while the next record ended one second ago. The two are
    // otherwise equal, so their cases differ by the expiry alone.
    const json unexpired = {{"type", "multiple"}, {"id", 1}, {"image", "promo1.png"}, {"expiry", t + 10}};
    const json expired = {{"type", "multiple"}, {"id", 1}, {"image", "promo1.png"}, {"expiry", t - 1}};
    // The older form has no type, id or expiry and calls its link appLink. Its image still decides
    // the slot: with promo2.png here, the next picture goes to promo1.png.
    const json older = {
        {"appLink", "x"}, {"image", "promo2.png"}, {"textMessage", "m"}, {"packageName", "o"}};
    // The record a rotation writes. The id is the app's place in promoteApps counted from 1, not
    // an id from the file, and the expiry lies 43200 seconds, twelve hours, after the time of the
    // choice.
    auto rotated = [&](int id, const std::string& package, const char* image) {
        return json{{"type", "multiple"},
                    {"id", id},
                    {"link", kBase + package},
                    {"packageName", package},
                    {"textMessage", "Play " + package},
                    {"image", image},
                    {"expiry", t + 43200}};
    };
    // The record a single promotion writes. Its id is taken from the file, and it has no expiry: a
    // single record gives way to a higher id or to a file that leads back to rotating.
    auto promoted = [&](int id, const std::string& package, const char* image) {
        return json{{"type", "single"},
                    {"id", id},
                    {"link", kBase + package},
                    {"packageName", package},
                    {"textMessage", "Try " + package},
                    {"image", image}};
    };
    const json singleRecord = {{"type", "single"}, {"id", 4}, {"image", "promo1.png"}};
    // In the third case the record has id 1, so place 2 comes next; that is kSelf, so the choice
    // moves on to place 3, "c". The old image was promo1.png, so the new one is promo2.png. With
    // id 3 of three apps the search wraps to place 1, and as that record names no image, the slot
    // is promo1.png. Ids are compared between singles alone: single 1 replaces a rotation whose id
    // is also 1.
    const Case cases[] = {
        {"first run: the first app, untested", nullptr, multiple({app(kSelf, false), app("b")}),
         rotated(1, kSelf, "promo1.png")},
        {"an unexpired rotation stays", unexpired, multiple(three), nullptr},
        {"expired, the next is the app itself: the one after it", expired, multiple(three),
         rotated(3, "c", "promo2.png")},
        {"expired, no other app active: the promotion stays", expired,
         multiple({app("a", false), app(kSelf), app("c", false)}), nullptr},
        {"expired, the next is inactive: one further", expired,
         multiple({app("a"), app("b", false), app("c"), app("d")}), rotated(3, "c", "promo2.png")},
        {"expired at the end of the list: back to the first",
         json{{"type", "multiple"}, {"id", 3}, {"expiry", 0}}, multiple(three),
         rotated(1, "a", "promo1.png")},
        {"a newer single replaces a single", singleRecord, single(5, "s"), promoted(5, "s", "promo2.png")},
        {"an equal single changes nothing", singleRecord, single(4, "s"), nullptr},
        {"a single replaces a running rotation", unexpired, single(1, "s"), promoted(1, "s", "promo2.png")},
        {"a single replaces the older form", older, single(1, "s"), promoted(1, "s", "promo1.png")},
        {"a single naming the app itself rotates instead", nullptr, single(9, kSelf, three),
         rotated(1, "a", "promo1.png")},
        {"... from a single record too, at the first app", singleRecord, single(9, kSelf, three),
         rotated(1, "a", "promo2.png")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Just the record is cleared between cases. Pictures from earlier cases stay in their
        // slots, since the expected slot follows from the record and not from which files exist.
        std::filesystem::remove(documents("promotion.json"));
        if (!c.before.is_null()) writeRecord(c.before);
        serve(fileFor("google", c.entry));
        const size_t asked = fake->requests().size();
        (void)run();
        // One request is the promotion file itself, the rest are pictures. If that file was not
        // even asked for, the unsigned subtraction wraps to a huge number and both branches below
        // fail.
        const size_t pictures = fake->requests().size() - asked - 1;
        if (c.after.is_null()) {
            EXPECT_EQ(record(), c.before);
            EXPECT_EQ(pictures, 0u) << "nothing is fetched beyond the promotion file";
        } else {
            EXPECT_EQ(record(), c.after);
            ASSERT_EQ(pictures, 1u);
            // The picture is requested under the package name, while the record names it by its
            // slot, so the remote and the local file names differ.
            EXPECT_EQ(urls().back(), kHost + c.after["packageName"].get<std::string>() + ".png");
        }
    }
}

TEST_F(RemotePromotionTest, EachStoreReadsItsEntryAndAppleLinksToTheAppItself) {
    struct Case {
        const char* target;
        const char* entry;
        const char* link;
    };
    // A target of "none" reads the google entry. Apple alone takes the app's own link; the other
    // three get the base link plus the package.
    const Case cases[] = {
        {"apple", "apple", "https://apple.test/a"},
        {"amazon", "amazon", "market://details?id=a"},
        {"google", "google", "market://details?id=a"},
        {"none", "google", "market://details?id=a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        std::filesystem::remove(documents("promotion.json"));
        json file = fileFor(c.entry, multiple({app("a")}));
        // A second entry sits beside the right one, so a run that took a neighbouring entry would
        // record a link to "wrong".
        file["links"]["other"] = multiple({app("wrong")});
        serve(file);
        (void)run(c.target);
        EXPECT_EQ(record().value("link", ""), c.link);
    }
}

TEST_F(RemotePromotionTest, SuccessiveChoicesAlternateBetweenTheTwoSlots) {
    serve(fileFor("google", multiple({app("a"), app("b"), app("c"), app("d")})));
    // The extra letter after the PNG data tells the three pictures apart by content, and the
    // picture check still accepts them.
    fake->route(std::string(kHost) + "a.png", FakeTransport::Answer::ok(200, kPng + "a"));
    fake->route(std::string(kHost) + "b.png", FakeTransport::Answer::ok(200, kPng + "b"));
    fake->route(std::string(kHost) + "c.png", FakeTransport::Answer::ok(200, kPng + "c"));
    const std::pair<const char*, const char*> expected[] = {
        {"promo1.png", "a"}, {"promo2.png", "b"}, {"promo1.png", "c"}};
    for (const auto& [image, package] : expected) {
        SCOPED_TRACE(package);
        (void)run();
        EXPECT_EQ(record()["image"], image);
        EXPECT_EQ(record()["packageName"], package);
        EXPECT_EQ(slot(image), kPng + package);
        // The clock takes milliseconds, the constant is in seconds. One second past the rotation
        // time makes the record just written expired, so the next run moves on to the following
        // app.
        fixture.clock().advance((RemotePromotion::kRotationSeconds + 1) * 1000.0);
    }
    EXPECT_EQ(slot("promo2.png"), kPng + "b") << "the picture shown last run stays";
}

TEST_F(RemotePromotionTest, AFailedDownloadLeavesTheRecordAndThePicturesAsTheyWere) {
    // An expiry of 0 is long past and the id is 1, so a run that gets through would choose "b" and
    // write promo2.png. Any trace of a failed run would therefore show in the record or in that
    // slot.
    const json kept = {{"type", "multiple"}, {"id", 1},     {"image", "promo1.png"},
                       {"expiry", 0},        {"link", "l"}, {"packageName", "a"},
                       {"textMessage", "m"}};
    const json good = fileFor("google", multiple({app("a"), app("b"), app("c"), app("d")}));
    struct Case {
        const char* what;
        FakeTransport::Answer promotionFile;
        FakeTransport::Answer picture;
    };
    const auto ok = FakeTransport::Answer::ok(200, good.dump());
    const auto png = FakeTransport::Answer::ok(200, "new picture");
    // The 404 and 500 answers carry a valid promotion file, so the status has to be looked at as
    // well as the body. The entry under apple is valid too, but the run asks for google and must
    // not borrow it.
    const Case cases[] = {
        {"promotion file 404", FakeTransport::Answer::ok(404, good.dump()), png},
        {"promotion file 500", FakeTransport::Answer::ok(500, good.dump()), png},
        {"promotion file unreachable", FakeTransport::Answer::failure("refused"), png},
        {"promotion file undecodable", FakeTransport::Answer::ok(200, "{\"links\":"), png},
        {"no entry for the store",
         FakeTransport::Answer::ok(200, fileFor("apple", multiple({app("b")})).dump()), png},
        {"unknown type",
         FakeTransport::Answer::ok(200, fileFor("google", {{"promotionType", "many"}}).dump()), png},
        {"no apps to rotate",
         FakeTransport::Answer::ok(200, fileFor("google", multiple(json::array())).dump()), png},
        {"picture 404", ok, FakeTransport::Answer::ok(404, "not found")},
        {"picture 503", ok, FakeTransport::Answer::ok(503, "busy")},
        {"picture unreachable", ok, FakeTransport::Answer::failure("dropped")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Record, pictures and leftover file are written afresh for each case, so a case that
        // changes something does not spoil the ones after it.
        writeRecord(kept);
        std::ofstream(documents("promo1.png")) << "old picture";
        std::ofstream(documents("promo2.png")) << "older picture";
        // A promotion file an earlier run fetched must not pass for this run's.
        std::ofstream(documents("tmp.json")) << good.dump();
        fake->route(std::string(kHost) + "promotion.json", c.promotionFile);
        fake->route(std::string(kHost) + "b.png", c.picture);
        // Both logs are counted together, because the failure may be told by the module's own
        // logger or through the engine's log, which the client was given.
        const size_t said = lines.size() + fixture.logLines().size();
        (void)run();
        EXPECT_EQ(record(), kept);
        EXPECT_EQ(slot("promo1.png"), "old picture");
        EXPECT_EQ(slot("promo2.png"), "older picture");
        EXPECT_GT(lines.size() + fixture.logLines().size(), said) << "the failure is said";
    }
}

TEST_F(RemotePromotionTest, OnlyAPictureFitForATileReplacesASlot) {
    // The record points at promo2.png, so the new picture is staged for promo1.png and the one
    // being shown is not in its way.
    const json kept = {{"type", "multiple"}, {"id", 1},     {"image", "promo2.png"},
                       {"expiry", 0},        {"link", "l"}, {"packageName", "a"},
                       {"textMessage", "m"}};
    serve(fileFor("google", multiple({app("a"), app("b")})));
    struct Case {
        const char* what;
        std::string picture;
        std::string line;  // the one warning; empty: the picture is kept
    };
    // The limit is inclusive: a width of 1025 is refused and 1024 is kept. In the cut picture, 40
    // bytes hold the 8-byte signature and the whole 25-byte header chunk but just 7 bytes of what
    // follows. Its size of 2 by 2 can still be read and passes, so decoding is what refuses it.
    const Case cases[] = {
        {"an error page served with 200", "<!DOCTYPE html><html><body>Moved</body></html>",
         "Error downloading image (it is not a PNG or JPEG image)"},
        {"a small file claiming a huge picture", testing_support::pngClaiming(8192, 8192),
         "Error downloading image (it claims 8192 by 8192 pixels, more than an icon or tile may have "
         "(1024 by 1024))"},
        {"a picture wider than a tile", testing_support::pngPicture(1025, 1), "it claims 1025 by 1 pixels"},
        {"a header cut short of its picture", kPng.substr(0, 40),
         "Error downloading image (it does not decode"},
        {"a tile", testing_support::pngPicture(1024, 3), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeRecord(kept);
        std::ofstream(documents("promo1.png")) << "old picture";
        std::ofstream(documents("promo2.png")) << "shown picture";
        fake->route(std::string(kHost) + "b.png", FakeTransport::Answer::ok(200, c.picture));
        // Cleared so that the counts below cover this run's lines and not those of earlier cases.
        lines.clear();
        (void)run();
        int said = 0;
        for (const auto& l : lines) said += l.find("Error downloading image") != std::string::npos;
        // The staged file has to be gone after a refusal as well as after a success; run() also
        // takes its presence as a sign that work is still going on.
        EXPECT_FALSE(std::filesystem::exists(documents(".promo1.png.download")));
        EXPECT_EQ(slot("promo2.png"), "shown picture");
        if (c.line.empty()) {
            EXPECT_EQ(said, 0);
            EXPECT_EQ(record()["packageName"], "b");
            EXPECT_EQ(slot("promo1.png"), c.picture);
            continue;
        }
        EXPECT_EQ(said, 1) << "one line a refused picture";
        int named = 0;
        for (const auto& l : lines) named += l.find(c.line) != std::string::npos;
        EXPECT_EQ(named, 1) << (lines.empty() ? "" : lines.back());
        EXPECT_EQ(record(), kept) << "the record stays, so the next run fetches it again";
        EXPECT_EQ(slot("promo1.png"), "old picture");
    }
}

TEST_F(RemotePromotionTest, GetPromotionDataShowsTheRecordAsTheRunFoundIt) {
    struct Case {
        const char* what;
        json record;
        telemetry::PromotionData data;
    };
    // The current form is shown although its expiry of 1 is long past. In the older form, this
    // app's own package or a missing text clears isValid but leaves the other fields filled, so a
    // caller has to test the flag and not the link.
    const Case cases[] = {
        {"none", nullptr, {}},
        {"current",
         {{"type", "multiple"},
          {"id", 2},
          {"link", "L"},
          {"image", "promo2.png"},
          {"textMessage", "T"},
          {"packageName", "p"},
          {"expiry", 1}},
         {"L", "promo2.png", "T", true}},
        {"older",
         {{"appLink", "A"}, {"image", "i.png"}, {"textMessage", "T"}, {"packageName", "p"}},
         {"A", "i.png", "T", true}},
        {"older, of this app",
         {{"appLink", "A"}, {"image", "i.png"}, {"textMessage", "T"}, {"packageName", kSelf}},
         {"A", "i.png", "T", false}},
        {"older, without a text",
         {{"appLink", "A"}, {"image", "i.png"}, {"packageName", "p"}},
         {"A", "i.png", "", false}},
        {"neither form", {{"link", "L"}}, {}},
    };
    // The host offers another app in all cases. Data from this run's own choice would show "new"
    // in the link, which none of the expected values has.
    serve(fileFor("google", multiple({app("new")})));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(documents("promotion.json"));
        if (!c.record.is_null()) writeRecord(c.record);
        auto promo = make();
        EXPECT_FALSE(promo->getPromotionData().isValid) << "nothing before the module loads";
        promo->start();
        // Four frames without waiting for the picture check: the data must come from the record
        // found at start, however far the download has got.
        for (int i = 0; i < 4; ++i) fixture.frame();
        const auto got = promo->getPromotionData();
        EXPECT_EQ(got.link, c.data.link);
        EXPECT_EQ(got.image, c.data.image);
        EXPECT_EQ(got.textMessage, c.data.textMessage);
        EXPECT_EQ(got.isValid, c.data.isValid);
    }
}

TEST_F(RemotePromotionTest, APackageNameFromTheHostStaysOneFileNameUnderTheFolder) {
    serve(fileFor("google", multiple({app("../../x?y=1#z")})));
    (void)run();
    // One request for the promotion file, one for the picture. This must hold before index 1 is
    // read below.
    ASSERT_EQ(fake->requests().size(), 2u);
    // The slashes, question mark, equals sign and hash are percent-encoded while the dots stay, so
    // the name adds no folder, query or fragment to the address. On disk the picture goes by its
    // slot name, whatever the package is called.
    EXPECT_EQ(urls()[1], std::string(kHost) + "..%2F..%2Fx%3Fy%3D1%23z.png");
    EXPECT_EQ(record()["image"], "promo1.png");
}

TEST_F(RemotePromotionTest, NothingIsFetchedWithoutAHostAndNothingFiresAfterTheModuleWent) {
    auto promo = make("google", "");
    promo->start();
    fixture.frame();
    EXPECT_TRUE(fake->requests().empty());

    serve(fileFor("google", multiple({app("a")})));
    promo = make();
    promo->start();
    promo->start();
    // No frame has run yet, so the first start() sends its request at once and the second one adds
    // nothing.
    EXPECT_EQ(fake->requests().size(), 1u) << "one pass a run";
    // The module goes while its request is unanswered. The scripted answer is a valid file, so a
    // callback that still ran would go on to ask for a.png and raise the count to 2.
    promo.reset();
    for (int i = 0; i < 4; ++i) fixture.frame();
    EXPECT_EQ(fake->requests().size(), 1u);
    EXPECT_TRUE(record().is_null());
    // The client must not be left holding the request of the module that went.
    EXPECT_EQ(http->pendingCount(), 0u);
}

}  // namespace
