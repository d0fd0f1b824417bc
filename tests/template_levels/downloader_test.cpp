// The downloader: plain files and zip archives into the writable folders, the failures that
// end in false with nothing left behind, cancelling, going away mid-way, and a real transfer
// from a local server with progress.
#include "template_levels/downloader.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "engine/net/curl_transport.hpp"
#include "engine/storage/zip_fixture.hpp"
#include "support/local_http_server.hpp"
#include "template_levels/download_fixture.hpp"

namespace tmpl {
namespace {

namespace fs = std::filesystem;
using engine::BaseDir;
using engine::FakeTransport;
using testing_support::fileText;
using testing_support::putFile;
using testing_support::snapshot;
using testing_support::writeZip;
using Entry = testing_support::ZipEntry;

// Adds to the shared fixture the callbacks and the lists they write to. These lists are destroyed
// before the base's downloader, so a callback made from the downloader's destructor would write to
// a dead vector.
class DownloaderTest : public testing_support::DownloadFixture {
  protected:
    // The bytes of an archive made of the entries.
    std::string zipBytes(const std::vector<Entry>& entries) {
        // Each call writes to this same path and reads the bytes back at once, so an answer
        // already queued keeps its own copy when the next archive is made.
        const fs::path path = resources.path() / "made.zip";
        writeZip(path, entries);
        return fileText(path);
    }
    Downloader::Completion record() {
        // Appends rather than sets a flag, so comparing with a one-element vector proves that the
        // completion ran exactly once, not just that it ran.
        return [this](bool ok) { results.push_back(ok); };
    }
    std::vector<bool> results;
    std::vector<double> fractions;
};

TEST_F(DownloaderTest, APlainFileLandsUnderItsNameWithProgress) {
    // The answer is scripted before the request goes out; the fake hands its script out in request
    // order.
    fake->answer(200, "the bytes");
    downloader->download("http://host.test/files/a.bin", BaseDir::Documents, "a.bin", record(),
                         [this](double f) { fractions.push_back(f); });
    // The completion has to wait for a frame even though the answer is ready, so a caller can
    // finish its own set-up after download() returns.
    EXPECT_TRUE(results.empty()) << "never inside download()";
    EXPECT_TRUE(downloader->hasCurrentDownload());
    fx.frame();
    EXPECT_EQ(results, std::vector<bool>{true});
    // The fake's body arrives whole, so there is a single report and it is the full share.
    EXPECT_EQ(fractions, std::vector<double>{1.0});
    EXPECT_EQ(fileText(docs() / "a.bin"), "the bytes");
    EXPECT_FALSE(downloader->hasCurrentDownload());
    ASSERT_EQ(fake->requests().size(), 1u);
    EXPECT_EQ(fake->requests()[0].method, "GET");
    EXPECT_EQ(fake->requests()[0].url, "http://host.test/files/a.bin");
    // 100 << 20 is 104,857,600 bytes; the limit set on the request must lie above that.
    EXPECT_GT(fake->requests()[0].maxBytes, std::size_t{100} << 20)
        << "a package is larger than an API answer";
    EXPECT_EQ(lines("/DEBUG:", "[DOWNLOADER] DOWNLOAD http://host.test/files/a.bin"), 1);
    // The space after the 1 belongs to the match: without it a share such as 15 would count too.
    EXPECT_EQ(lines("/DUMP:", "[DOWNLOADER] DOWNLOAD PROGRESS: 1 "), 1);
    EXPECT_EQ(lines("/DEBUG:", "[DOWNLOADER] DOWNLOAD COMPLETE http://host.test/files/a.bin"), 1);
}

TEST_F(DownloaderTest, AnArchiveIsUnpackedInPlaceAndThenRemoved) {
    // This file is not in the archive. It shows that unpacking merges into an existing folder
    // instead of replacing it.
    putFile(docs() / "pkg/old.png", "from before");
    fake->answer(200, zipBytes({{.name = "pkg/", .kind = Entry::Kind::Folder},
                                {.name = "pkg/a.png", .data = "picture"},
                                {.name = "pkg/particlesConfig.json", .data = R"({"kind":"stars"})"}}));
    // An empty progress callback is allowed; the last argument asks for unpacking.
    downloader->download("http://host.test/pkg.zip", BaseDir::Documents, "pkg", record(), {}, true);
    // One frame is not enough here, as unpacking runs on a thread. The assertion stops the test on
    // a timeout, before the folders are compared.
    ASSERT_TRUE(frameUntil([&] { return !results.empty(); }));
    EXPECT_EQ(results, std::vector<bool>{true});
    // The whole folder is compared, so a leftover pkg.zip or a half-unpacked folder would fail
    // this as surely as a missing picture.
    EXPECT_EQ(snapshot(docs()),
              (std::map<std::string, std::string>{{"pkg", "<folder>"},
                                                  {"pkg/old.png", "from before"},
                                                  {"pkg/a.png", "picture"},
                                                  {"pkg/particlesConfig.json", R"({"kind":"stars"})"}}));
    EXPECT_TRUE(snapshot(temp()).empty());
    EXPECT_EQ(lines("[DOWNLOADER] DOWNLOAD COMPLETE"), 0) << "that line is for plain files";
}

TEST_F(DownloaderTest, AnArchiveThatWouldReplaceThePlayersFilesIsRefusedWhole) {
    // Only two of the names below exist on disk. The others must be refused by name alone, with
    // nothing there to be replaced.
    putFile(docs() / "data.json", R"({"numLaunch": 7})");
    putFile(docs() / "gdpr.json", R"({"consentLevel": 2})");
    // The player's data, state, consent and level records, and what else the game writes there.
    for (const char* name : {"data.json", "state.json", "gdpr.json", "levelState.json", "freeLevelState.json",
                             "packages.json", "promotion.json", "promo1.png", "Data.json", "data.json.bad"}) {
        SCOPED_TRACE(name);
        // Covers the entire data folder, so traces in the temporary folder count as well.
        const auto before = snapshot(fx.dataDir());
        // Without this the wait below would end at once on the previous round's result.
        results.clear();
        logged.clear();
        // The harmless picture comes first, so unpacking entry by entry and stopping at the bad
        // name would leave it behind and fail the snapshot.
        fake->answer(200, zipBytes({{.name = "pkg/a.png", .data = "picture"}, {.name = name, .data = "{}"}}));
        downloader->download("http://host.test/pkg.zip", BaseDir::Documents, "pkg", record(), {}, true);
        ASSERT_TRUE(frameUntil([&] { return !results.empty(); }));
        EXPECT_EQ(results, std::vector<bool>{false});
        EXPECT_EQ(snapshot(fx.dataDir()), before) << "not even the package's own picture stays";
        EXPECT_EQ(lines("Failed to unzip pack", "would take the place of"), 1);
    }
}

TEST_F(DownloaderTest, FailuresAnswerFalseAndLeaveNothingBehind) {
    putFile(docs() / "kept.txt", "mine");
    // The target of the 500 case: an error page must not overwrite the copy that is already there.
    putFile(docs() / "pkg.bin", "old copy");
    struct Case {
        const char* what;
        std::optional<FakeTransport::Answer> answer;  // nothing: no request may go out
        std::string name;
        bool compressed;
        std::vector<std::string> said;  // each is in one line
    } cases[] = {
        {"a 404 for an archive",
         FakeTransport::Answer::ok(404, "missing"),
         "pkg",
         true,
         {"Network error - download failed: status 404", "[DOWNLOADER] DOWNLOAD FAILED http://host.test/x"}},
        {"a 500 for a file",
         FakeTransport::Answer::ok(500, "error page"),
         "pkg.bin",
         false,
         {"Network error - download failed: status 500"}},
        {"no answer",
         FakeTransport::Answer::failure("connection refused"),
         "pkg",
         true,
         {"Network error - download failed: connection refused"}},
        {"an empty archive", FakeTransport::Answer::ok(200, ""), "pkg", true, {"Read error!", "MOVE FAILED"}},
        {"not an archive",
         FakeTransport::Answer::ok(200, "<html>"),
         "pkg",
         true,
         {"Failed to unzip pack", "Not a zip archive"}},
        {"an archive that climbs out",
         FakeTransport::Answer::ok(
             200, zipBytes({{.name = "pkg/a.png", .data = "a"}, {.name = "../evil", .data = "x"}})),
         "pkg",
         true,
         {"Failed to unzip pack", "leads outside the folder"}},
        {"a name that climbs out", std::nullopt, "../evil", false, {"refusing the file name \"../evil\""}},
        {"a name with a folder", std::nullopt, "sub/evil", true, {"refusing the file name"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto before = snapshot(fx.dataDir());
        // The fake keeps its requests across the cases, so each case is measured against the count
        // at its start.
        const std::size_t requests = fake->requests().size();
        results.clear();
        logged.clear();
        if (c.answer) fake->push(*c.answer);
        fractions.clear();
        downloader->download(
            "http://host.test/x", BaseDir::Documents, c.name, record(),
            [this](double f) { fractions.push_back(f); }, c.compressed);
        // Holds for refused names too: they fail without a request, yet still answer at a later
        // frame.
        EXPECT_TRUE(results.empty());
        ASSERT_TRUE(frameUntil([&] { return !results.empty(); }));
        EXPECT_EQ(results, std::vector<bool>{false});
        EXPECT_EQ(snapshot(fx.dataDir()), before);
        for (const auto& text : c.said) EXPECT_EQ(lines(text), 1) << text;
        // A case with an answer adds one request; a refused file name adds none, so the check on
        // the name comes before the network.
        EXPECT_EQ(fake->requests().size(), requests + (c.answer ? 1 : 0));
        // No report at all is fine. The empty body is the edge case: a share worked out as 0/0
        // would be NaN, which fails both comparisons.
        for (double f : fractions) EXPECT_TRUE(f >= 0 && f <= 1) << "a share of " << f;
    }
}

TEST_F(DownloaderTest, CancelActsOnTheCurrentDownloadOnly) {
    // A stalled request stays pending, which lets the second download finish while the first is
    // still open.
    fake->stall();           // first
    fake->answer(200, "2");  // second
    downloader->download("http://host.test/first", BaseDir::Documents, "first", record());
    downloader->download("http://host.test/second", BaseDir::Documents, "second", record());
    fx.frame();
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_FALSE(downloader->hasCurrentDownload()) << "the one that finished was current";
    // With no current download this does nothing, although the first is still pending.
    downloader->cancel();
    EXPECT_EQ(fake->cancelledCount(), 0u) << "the first was no longer current: it goes on";

    // One that ends while a newer one is current leaves that one current.
    fake->answer(200, "3");  // third
    fake->stall();           // fourth
    downloader->download("http://host.test/third", BaseDir::Documents, "third", record());
    downloader->download("http://host.test/fourth", BaseDir::Documents, "fourth", record());
    fx.frame();
    // One entry from the second download and one from the third; the first is still stalled and
    // has added nothing.
    EXPECT_EQ(results, (std::vector<bool>{true, true}));
    ASSERT_TRUE(downloader->hasCurrentDownload());
    downloader->cancel();
    EXPECT_FALSE(downloader->hasCurrentDownload());
    // The count covers the whole test, so 1 means that only the fourth was cancelled and the first
    // still runs.
    EXPECT_EQ(fake->cancelledCount(), 1u);
    // Gives a completion queued by cancel() a frame in which to show up.
    fx.frame();
    EXPECT_EQ(results.size(), 2u) << "a cancelled download calls nothing";
}

TEST_F(DownloaderTest, GoingAwayCallsNothingAndLeavesNoArchive) {
    // 16 << 20 is 16,777,216 bytes, large enough to make it likely that unpacking is still running
    // when the downloader goes.
    fake->answer(200, zipBytes({{.name = "big.bin", .data = std::string(16 << 20, 'x')}}));
    fake->stall();
    downloader->download("http://host.test/big.zip", BaseDir::Documents, "big", record(), {}, true);
    downloader->download("http://host.test/slow", BaseDir::Documents, "slow", record());
    fx.frame();  // the archive has arrived and is being unpacked; the other still comes
    downloader.reset();
    // A completion that was already queued when the downloader went would run in this frame.
    fx.frame();
    EXPECT_TRUE(results.empty());
    // The stalled transfer must end with its downloader; otherwise its answer could reach an
    // object that is gone.
    EXPECT_EQ(http->pendingCount(), 0u);
    for (const auto& [name, content] : snapshot(docs())) {
        EXPECT_NE(name, "big.zip");
        EXPECT_EQ(name.find(".unzip-"), std::string::npos) << name;
    }
    EXPECT_TRUE(snapshot(temp()).empty());
}

TEST_F(DownloaderTest, CopyFileSaysWhyItFails) {
    // The length is given because the text holds a zero byte: without it the string would end
    // after "a". The zero and the CR LF pair show that the copy is byte for byte.
    putFile(temp() / "from.bin", std::string("a\0b\r\n", 5));
    ASSERT_TRUE(copyFile(temp() / "from.bin", docs() / "to.bin", logger));
    EXPECT_EQ(fileText(docs() / "to.bin"), std::string("a\0b\r\n", 5));

    putFile(temp() / "empty.bin", "");
    // An empty source counts as a failed read, and missing target folders are not created. On
    // Linux /dev/full can be opened but refuses every write as if the disk were full, so it
    // reaches the failure after a successful open.
    struct Case {
        fs::path from, to;
        std::string said;
    } cases[] = {
        {temp() / "missing.bin", docs() / "x.bin", "File error: "},
        {temp() / "from.bin", docs() / "no/such/folder/x.bin", "File error: "},
        {temp() / "empty.bin", docs() / "x.bin", "Read error!"},
        {temp() / "from.bin", "/dev/full", "File error: "},  // and it stays
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said + " " + c.to.string());
        logged.clear();
        EXPECT_FALSE(copyFile(c.from, c.to, logger));
        EXPECT_EQ(lines("/ERROR:", "[DOWNLOADER] " + c.said), 1);
        EXPECT_FALSE(fs::exists(docs() / "x.bin")) << "no part of the copy stays";
    }
}

// Runs the same path over curl and a local server instead of the scripted transport, so the body
// can arrive in pieces and progress can be reported more than once.
TEST(DownloaderOverTheWire, ARealTransferReportsItsShareAndUnpacks) {
    testing_support::TempDir resources;
    testing_support::EngineFixture fx({.contentWidth = 480, .contentHeight = 320, .drawEveryFrame = false},
                                      resources.path());
    foundation::Logger logger([](const std::string&) {});
    engine::HttpClient http(fx.engine().frameSteps(), fx.engine().log(),
                            std::make_unique<engine::CurlTransport>());
    // Declared after the client, engine and logger it is given, so it is destroyed before them.
    Downloader downloader(http, fx.engine().completions(), fx.storage(), logger);
    testing_support::LocalHttpServer server;

    // 600 * 1024 is 614,400 bytes. The check at the end calls noise() again with this size, which
    // relies on it giving the same bytes each time.
    writeZip(resources.path() / "pack.zip",
             {{.name = "pack/a.bin", .data = testing_support::noise(600 * 1024)},
              {.name = "pack/b.txt", .data = "b"}});
    server.route("GET", "/pack.zip", {.body = fileText(resources.path() / "pack.zip")});
    std::optional<bool> result;
    std::vector<double> fractions;
    downloader.download(
        server.baseUrl() + "/pack.zip", BaseDir::Documents, "pack", [&](bool ok) { result = ok; },
        [&](double f) { fractions.push_back(f); }, true);
    // The wait is bounded by real time, since the transfer and the unpacking go on outside the
    // frames.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!result && std::chrono::steady_clock::now() < end) {
        fx.frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // After a timeout the optional is still empty, which does not equal true, so that fails here
    // as well.
    ASSERT_EQ(result, true);
    // Must stop the test when empty, because back() on an empty vector is undefined.
    ASSERT_FALSE(fractions.empty());
    EXPECT_DOUBLE_EQ(fractions.back(), 1.0);
    for (double f : fractions) EXPECT_TRUE(f >= 0 && f <= 1) << f;
    EXPECT_EQ(fileText(fx.dataDir() / "documents/pack/a.bin"), testing_support::noise(600 * 1024));
    EXPECT_FALSE(fs::exists(fx.dataDir() / "documents/pack.zip"));
}

}  // namespace
}  // namespace tmpl
