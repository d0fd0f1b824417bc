// The libcurl transport behind the client, against a real server on 127.0.0.1: what goes on
// the wire, what counts as an answer, and which transfers must end as errors. Frames run in
// real time here (the server answers on its own threads); time-outs are kept near a second.
#include "engine/net/curl_transport.hpp"

#include <chrono>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "support/engine_fixture.hpp"
#include "support/files.hpp"
#include "support/local_http_server.hpp"

namespace {

using engine::HttpClient;
using engine::HttpRequest;
using engine::HttpResponse;
using testing_support::LocalHttpServer;
using Answer = LocalHttpServer::Answer;
namespace fs = std::filesystem;
using testing_support::filesIn;
using testing_support::readAll;

// Returns the first header whose name matches exactly, including case. A missing header and an
// empty one both give empty text, which the redirect test uses to show that Location is absent.
std::string headerOf(const HttpResponse& r, const std::string& name) {
    for (const auto& [key, value] : r.headers)
        if (key == name) return value;
    return {};
}

// Joins a real client and transport to a local server. Member order matters: the client needs the
// engine and the url needs the server when they are built, and on the way out the client goes
// first, while its owner, the server and the engine still exist.
class CurlTransportTest : public ::testing::Test {
  protected:
    CurlTransportTest()
        : client(fixture.engine().frameSteps(), fixture.engine().log(),
                 std::make_unique<engine::CurlTransport>()),
          url(server.baseUrl()) {}

    // Frames until pred holds or the time is up (real milliseconds); answers pred.
    template <class Pred>
    bool runUntil(Pred pred, int timeoutMs = 5000) {
        // The condition is tested before the first frame and once more after the deadline, so a
        // result from the last frame still counts. The short sleep leaves time for the server's
        // threads between frames.
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!pred() && std::chrono::steady_clock::now() < end) {
            fixture.frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return pred();
    }

    // Sends one request and waits for its completion.
    HttpResponse fetch(HttpRequest request) {
        std::optional<HttpResponse> got;
        client.request(std::move(request), owner.token(), [&](const HttpResponse& r) { got = r; });
        // A completion has to wait for a frame, even for a request that fails at once.
        EXPECT_FALSE(got) << "completed inside request()";
        EXPECT_TRUE(runUntil([&] { return got.has_value(); })) << "no completion";
        // The fallback is itself an error, so a test that expects success fails on its checks and
        // does not read an empty optional.
        return got.value_or(HttpResponse{.isError = true, .errorMessage = "never completed"});
    }

    HttpRequest quick(std::string path, std::string method = "GET") {
        // One second for connecting and for the whole transfer stays well under the five seconds
        // fetch waits, so a time-out arrives as a completion.
        return {.method = std::move(method), .url = url + path, .connectTimeoutS = 1, .totalTimeoutS = 1};
    }

    testing_support::NullEngineFixture fixture;
    LocalHttpServer server;
    engine::Lifetime owner;
    HttpClient client;
    std::string url;
};

TEST_F(CurlTransportTest, PostCarriesHeadersAndBodyAndTheFragmentStaysHome) {
    server.route("POST", "/collect", {.status = 201, .body = "made", .headers = {{"X-Reply", "yes"}}});
    HttpRequest post{.method = "POST",
                     .url = url + "/collect?v=1#pid=42",
                     .headers = {{"Content-Type", "text/plain"}, {"X-Test", "a b"}},
                     .body = "v=1&t=event&ea=%C3%A5&"};
    HttpResponse r = fetch(post);
    EXPECT_FALSE(r.isError) << r.errorMessage;
    EXPECT_EQ(r.status, 201);
    EXPECT_EQ(r.body, "made");
    // The answer reports the address as the caller wrote it, fragment included, while the server
    // must have seen only "/collect?v=1".
    EXPECT_EQ(r.url, url + "/collect?v=1#pid=42");
    EXPECT_EQ(headerOf(r, "X-Reply"), "yes");

    auto logged = server.requests();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].method, "POST");
    EXPECT_EQ(logged[0].target, "/collect?v=1");
    EXPECT_EQ(logged[0].body, "v=1&t=event&ea=%C3%A5&");
    EXPECT_EQ(logged[0].header("Content-Type"), "text/plain");
    EXPECT_EQ(logged[0].header("X-Test"), "a b");
    // libcurl can add "Expect: 100-continue" to a post by itself and then hold the body back for a
    // go-ahead. Empty text here shows that it was not sent.
    EXPECT_EQ(logged[0].header("Expect"), "");

    server.route("GET", "/count", {.body = "counted"});
    // No method is given, and the log below must show GET, so that is the default.
    r = fetch({.url = url + "/count?key=k%20y#frag", .headers = {{"X-Test", "get"}}});
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "counted");
    logged = server.requests();
    // The server's log keeps growing through the test, so this request is the second entry, at
    // index 1.
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[1].method, "GET");
    EXPECT_EQ(logged[1].target, "/count?key=k%20y");
    EXPECT_EQ(logged[1].header("X-Test"), "get");
    EXPECT_TRUE(logged[1].body.empty());
}

// isError tells whether an HTTP answer arrived, not whether the server was pleased: a 404 or 503
// is a normal completion with its status set. A 204 has no body, hence the empty text.
TEST_F(CurlTransportTest, AnyStatusIsAnAnswer) {
    for (int status : {204, 404, 500, 503}) {
        server.route("GET", "/status", {.status = status, .body = status == 204 ? "" : "text"});
        HttpResponse r = fetch(quick("/status"));
        EXPECT_FALSE(r.isError) << status << ": " << r.errorMessage;
        EXPECT_EQ(r.status, status);
    }
}

// Where no usable answer arrives, the response has isError set, status 0 and a reason.
TEST_F(CurlTransportTest, NoAnswerIsAnError) {
    struct Case {
        const char* name;
        Answer answer;
        size_t maxBytes = 4 * 1024 * 1024;
    };
    // The two cap rows fail at different points. With a length announced, 2000 bytes can be
    // refused from the header; without one, only counting the bytes as they arrive shows that 1000
    // has been passed.
    const Case cases[] = {
        {"dropped", {.drop = true}},
        {"stalled past the total time-out", {.stall = true}},
        {"slower than the total time-out", {.body = "late", .delayMs = 3000}},
        {"announced past the cap", {.body = std::string(2000, 'x')}, 1000},
        {"running past the cap", {.body = std::string(200000, 'x'), .noLength = true}, 1000},
    };
    for (const Case& c : cases) {
        server.route("GET", "/fail", c.answer);
        HttpRequest request = quick("/fail");
        request.maxBytes = c.maxBytes;
        auto started = std::chrono::steady_clock::now();
        HttpResponse r = fetch(request);
        EXPECT_TRUE(r.isError) << c.name;
        EXPECT_EQ(r.status, 0) << c.name;
        EXPECT_FALSE(r.errorMessage.empty()) << c.name;
        // The slow row would answer after 3 seconds, so finishing sooner shows that the one-second
        // limit ended it and the answer was not simply awaited.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3)) << c.name;
        // Only the two cap rows use 1000, so this picks them out to check their exact message.
        if (c.maxBytes == 1000) {
            EXPECT_EQ(r.errorMessage, "the answer is larger than 1000 bytes") << c.name;
        }
    }
    // Exactly at the cap is still an answer.
    server.route("GET", "/fits", {.body = std::string(1000, 'x'), .noLength = true});
    HttpRequest fits = quick("/fits");
    fits.maxBytes = 1000;
    EXPECT_FALSE(fetch(fits).isError);
}

TEST_F(CurlTransportTest, RefusedWhileTheServerIsAwayAndAnsweredWhenBack) {
    server.route("GET", "/hit", {.body = "ok"});
    server.refuse(true);
    HttpResponse r = fetch(quick("/hit"));
    EXPECT_TRUE(r.isError);
    EXPECT_FALSE(r.errorMessage.empty());
    server.refuse(false);
    r = fetch(quick("/hit"));
    EXPECT_FALSE(r.isError) << r.errorMessage;
    EXPECT_EQ(r.body, "ok");
    // Only the second attempt appears in the log; the refused one did not get as far as a request.
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(CurlTransportTest, FollowsThreeRedirectsButNotFour) {
    // Each hop points to the number below it. From /hop/3 the client asks for 3, 2, 1 and 0: three
    // redirects and four requests. From /hop/4 it asks for 4, 3, 2 and 1, and the fourth redirect,
    // to 0, is not followed, which gives four requests again.
    for (int hop = 1; hop <= 4; ++hop) {
        server.route("GET", "/hop/" + std::to_string(hop),
                     {.status = 302, .headers = {{"Location", "/hop/" + std::to_string(hop - 1)}}});
    }
    server.route("GET", "/hop/0", {.body = "arrived", .headers = {{"X-Last", "1"}}});

    HttpResponse r = fetch(quick("/hop/3#f"));
    EXPECT_FALSE(r.isError) << r.errorMessage;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "arrived");
    // The address is the one first asked for, not the one the redirects led to.
    EXPECT_EQ(r.url, url + "/hop/3#f");
    EXPECT_EQ(headerOf(r, "X-Last"), "1");
    EXPECT_EQ(headerOf(r, "Location"), "") << "headers are the last answer's only";

    r = fetch(quick("/hop/4"));
    EXPECT_TRUE(r.isError);
    EXPECT_EQ(server.requests().size(), 4u + 4u) << "four hops, then no fifth request";
}

TEST_F(CurlTransportTest, OnlyHttpAndHttpsAreSpokenEvenAfterARedirect) {
    testing_support::TempDir dir;
    std::ofstream(dir.path() / "secret.txt") << "local";
    // A real, readable file, so an empty body below means the scheme was refused and not that the
    // file was missing.
    const std::string fileUrl = "file://" + (dir.path() / "secret.txt").string();
    for (const std::string& target :
         {fileUrl, std::string("ftp://127.0.0.1:" + std::to_string(server.port()) + "/x"),
          std::string("gopher://127.0.0.1/")}) {
        HttpResponse r = fetch({.url = target, .connectTimeoutS = 1, .totalTimeoutS = 1});
        EXPECT_TRUE(r.isError) << target;
        EXPECT_TRUE(r.body.empty()) << target;
    }
    EXPECT_TRUE(server.requests().empty());

    // The first request is allowed http, so the scheme has to be checked again when the redirect
    // is followed.
    server.route("GET", "/away", {.status = 302, .headers = {{"Location", fileUrl}}});
    HttpResponse r = fetch(quick("/away"));
    EXPECT_TRUE(r.isError);
    EXPECT_EQ(r.body.find("local"), std::string::npos);
}

TEST_F(CurlTransportTest, DownloadReplacesTheTargetOnlyOn2xx) {
    testing_support::TempDir dir;
    const fs::path target = dir.path() / "pack.zip";
    std::ofstream(target) << "old";
    std::vector<engine::DownloadProgress> progress;
    // The three downloads share one target and one progress list, so each starts from the files
    // the one before it left behind.
    auto download = [&](const std::string& path) {
        std::optional<HttpResponse> got;
        client.download(
            quick(path), target, owner.token(), [&](const HttpResponse& r) { got = r; },
            [&](const engine::DownloadProgress& p) { progress.push_back(p); });
        EXPECT_TRUE(runUntil([&] { return got.has_value(); }));
        return got.value_or(HttpResponse{});
    };

    server.route("GET", "/missing.zip", {.status = 404, .body = "not here"});
    HttpResponse r = download("/missing.zip");
    // A 404 is still an answer, so a caller has to check the status as well: isError is false
    // although the target was not replaced.
    EXPECT_FALSE(r.isError);
    EXPECT_EQ(r.status, 404);
    EXPECT_EQ(readAll(target), "old");
    // Lists the whole folder to show that no temporary file stays beside the target.
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"pack.zip"});

    server.route("GET", "/dropped.zip", {.drop = true});
    EXPECT_TRUE(download("/dropped.zip").isError);
    EXPECT_EQ(readAll(target), "old");
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"pack.zip"});

    const std::string content(300000, 'z');
    server.route("GET", "/pack.zip", {.body = content});
    // Drops reports from the two failed attempts, so the checks below see only this transfer.
    progress.clear();
    r = download("/pack.zip");
    EXPECT_FALSE(r.isError) << r.errorMessage;
    EXPECT_EQ(r.status, 200);
    // A download's bytes go to the file, so the response body stays empty.
    EXPECT_TRUE(r.body.empty());
    EXPECT_EQ(readAll(target), content);
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"pack.zip"});
    ASSERT_FALSE(progress.empty());
    // The last report must show the complete transfer, 300000 bytes received out of 300000.
    EXPECT_EQ(progress.back().received, content.size());
    EXPECT_EQ(progress.back().total, content.size());
}

TEST_F(CurlTransportTest, CancelledAndOrphanedTransfersNeverComplete) {
    testing_support::TempDir dir;
    const fs::path target = dir.path() / "pack.zip";
    std::ofstream(target) << "old";
    // A route also answers paths below it, so this one serves /slow/a to /slow/d. The 300 ms delay
    // leaves time to cancel while the answers are pending.
    server.route("GET", "/slow", {.body = "late", .delayMs = 300});
    int completions = 0;
    auto count = [&](const HttpResponse&) { ++completions; };
    auto cancelled = client.request(quick("/slow/a"), owner.token(), count);
    auto download = client.download(quick("/slow/b"), target, owner.token(), count);
    {
        // This owner ends at the closing brace, right after its request was started, so the
        // completion has nobody to go to.
        engine::Lifetime gone;
        client.request(quick("/slow/c"), gone.token(), count);
    }
    // Waits until requests are really under way, so the cancels hit running transfers. It asks for
    // at least two because the orphaned request may or may not reach the server as well.
    ASSERT_TRUE(runUntil([&] { return server.requests().size() >= 2; }));
    client.cancel(cancelled);
    client.cancel(download);
    // A condition that is never true turns runUntil into a plain wait with frames. 600 ms is twice
    // the server's delay, so a completion that slipped through would have been counted.
    runUntil([] { return false; }, 600);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(client.pendingCount(), 0u);
    EXPECT_EQ(readAll(target), "old");
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"pack.zip"});

    // The client still works afterwards.
    EXPECT_EQ(fetch(quick("/slow/d")).body, "late");
}

TEST_F(CurlTransportTest, DestroyingTheClientMidTransferCallsNothingAndLeavesNoFile) {
    server.route("GET", "/stall", {.stall = true});
    testing_support::TempDir dir;
    bool called = false;
    {
        // A second client inside the block, so that its destruction at the closing brace can be
        // tested while the fixture and its frames carry on.
        HttpClient shortLived(fixture.engine().frameSteps(), fixture.engine().log(),
                              std::make_unique<engine::CurlTransport>());
        shortLived.request(quick("/stall/a"), owner.token(), [&](const HttpResponse&) { called = true; });
        shortLived.download(quick("/stall/b"), dir.path() / "pack.zip", owner.token(),
                            [&](const HttpResponse&) { called = true; });
        // Both requests must have reached the server first, or the client might be destroyed
        // before a transfer had started.
        ASSERT_TRUE(runUntil([&] { return server.requests().size() == 2; }));
        // The folder began empty and the stalled download can't have finished, so the single file
        // is the partly written one. It must be gone once the client is.
        EXPECT_EQ(filesIn(dir.path()).size(), 1u) << "the download's temporary file";
    }
    // Runs frames after the client's end: a step it had left registered would get its chance to
    // call back here.
    runUntil([] { return false; }, 100);
    EXPECT_FALSE(called);
    EXPECT_TRUE(filesIn(dir.path()).empty());
}

// The test server itself: a sequence answers in turn and then repeats its last answer, the
// latest route wins, and what no route matches is a 404.
TEST_F(CurlTransportTest, ServerAnswersSequencesInTurnAndUnknownPathsWith404) {
    // Two answers for three requests: 503, then 200, then the last one repeated. The changing
    // query does not matter, as routes match on the path.
    server.routeSequence("GET", "/seq", {{.status = 503}, {.status = 200, .body = "b"}});
    // "/seq" would match this path too, so the 201 further down shows that the later route is
    // preferred.
    server.route("GET", "/seq/override", {.status = 201});
    std::vector<int> statuses;
    for (int i = 0; i < 3; ++i) statuses.push_back(fetch(quick("/seq?n=" + std::to_string(i))).status);
    EXPECT_EQ(statuses, (std::vector<int>{503, 200, 200}));
    EXPECT_EQ(fetch(quick("/seq/override")).status, 201);
    EXPECT_EQ(fetch(quick("/nowhere")).status, 404);
    EXPECT_EQ(fetch(quick("/seq", "POST")).status, 404) << "routes are per method";
    // Three sequence requests, the override and two unmatched ones make six, so requests answered
    // with 404 are counted too. A seventh doesn't come, and that wait ends false after its 10 ms.
    EXPECT_TRUE(server.waitForRequests(6, 0));
    EXPECT_FALSE(server.waitForRequests(7, 10));
}

}  // namespace
