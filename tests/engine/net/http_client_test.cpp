// The client's contract on the scripted transport: when completions arrive, who may receive
// them, and what happens to a download's files.
#include "engine/net/http_client.hpp"

#include <fstream>

#include <gtest/gtest.h>

#include "engine/platform/headless/fake_transport.hpp"
#include "support/engine_fixture.hpp"
#include "support/files.hpp"

namespace {

using engine::FakeTransport;
using engine::HttpClient;
using engine::HttpRequest;
using engine::HttpResponse;
using engine::Lifetime;
namespace fs = std::filesystem;
using testing_support::filesIn;
using testing_support::readAll;

// Runs an HttpClient over a scripted FakeTransport, one frame at a time, to fix when a completion
// may run, who still gets it, and what a download leaves on disk. A client test scripts the
// transport, starts a request under a lifetime token, then runs a frame; the client delivers from
// the frame steps, so results are checked after the frame. Cancelling the request, ending its
// owner or destroying the client drops the callback. FakeTransportScript leaves the client out and
// drives the transport through start and poll.
class HttpClientTest : public ::testing::Test {
  protected:
    HttpClientTest() {
        auto transport = std::make_unique<FakeTransport>();
        // Taken before the move, because the client owns the transport from then on. `fake`
        // therefore dangles once the client is reset, and a test that resets it must not touch
        // `fake` afterwards.
        fake = transport.get();
        client = std::make_unique<HttpClient>(fixture.engine().frameSteps(), fixture.engine().log(),
                                              std::move(transport));
    }

    // Starts a GET whose completion lands in `responses`.
    engine::RequestId get(const std::string& url, engine::LifetimeToken who) {
        return client->request({.url = url}, who, [this](const HttpResponse& r) { responses.push_back(r); });
    }

    // Declared before the client so that it is destroyed after it: the client was built on this
    // engine's frame steps and log.
    testing_support::NullEngineFixture fixture;
    Lifetime owner;
    FakeTransport* fake = nullptr;
    std::unique_ptr<HttpClient> client;
    std::vector<HttpResponse> responses;
};

TEST_F(HttpClientTest, CompletesOnTheNextFrameNeverInsideRequest) {
    fake->answer(500, "oops", {{"X-Kind", "server"}});
    get("http://example.test/a?x=1#frag", owner.token());
    // The scripted answer is ready, yet the callback waits for the frame, so a caller can store
    // the returned id before its callback can run.
    EXPECT_TRUE(responses.empty());
    EXPECT_EQ(client->pendingCount(), 1u);

    fixture.frame();
    ASSERT_EQ(responses.size(), 1u);
    EXPECT_FALSE(responses[0].isError);  // a 500 is an answer
    EXPECT_EQ(responses[0].status, 500);
    EXPECT_EQ(responses[0].body, "oops");
    EXPECT_EQ(responses[0].url, "http://example.test/a?x=1#frag");
    EXPECT_EQ(responses[0].headers, (engine::HttpHeaders{{"X-Kind", "server"}}));
    ASSERT_EQ(fake->requests().size(), 1u);
    // The fragment stays out of what the transport is asked for, while the query is kept. The
    // response above still carries the URL exactly as the caller wrote it.
    EXPECT_EQ(fake->requests()[0].url, "http://example.test/a?x=1");
    EXPECT_EQ(client->pendingCount(), 0u);
}

// The client needs the frame steps and the log, not an engine: whoever runs the steps delivers.
TEST(HttpClientParts, AnswersComeFromTheFrameStepsItWasGiven) {
    engine::FrameSteps steps;
    engine::Log log;
    auto transport = std::make_unique<FakeTransport>();
    transport->answer(200, "hello");
    HttpClient client(steps, log, std::move(transport));
    Lifetime owner;
    std::vector<std::string> bodies;
    client.request({.url = "http://example.test/"}, owner.token(),
                   [&](const HttpResponse& r) { bodies.push_back(r.body); });
    EXPECT_TRUE(bodies.empty());
    // Walking the steps by hand replaces a whole engine frame: running the step the client
    // registered is enough to deliver the answer.
    steps.walk([](engine::FrameStep& step) {
        step(0);
        return false;
    });
    EXPECT_EQ(bodies, std::vector<std::string>{"hello"});
}

TEST_F(HttpClientTest, FailureIsLoggedOnceWithoutTheQuery) {
    fake->fail("connection refused");
    get("http://example.test/count?key=secret", owner.token());
    fixture.frame();
    ASSERT_EQ(responses.size(), 1u);
    EXPECT_TRUE(responses[0].isError);
    EXPECT_EQ(responses[0].errorMessage, "connection refused");
    // The callback gets the bare reason, while the log line adds the method and the URL cut at the
    // question mark, so `key=secret` never reaches the log.
    ASSERT_EQ(fixture.logLines().size(), 1u);
    EXPECT_EQ(fixture.logLines()[0].channel, "net");
    EXPECT_EQ(fixture.logLines()[0].message, "GET http://example.test/count failed: connection refused");
}

TEST_F(HttpClientTest, CancelledOrOrphanedRequestsNeverComplete) {
    fake->stall();
    auto stalled = get("http://example.test/stall", owner.token());
    auto cancelled = get("http://example.test/cancel", owner.token());
    {
        // This owner ends with the block, while its request is still pending.
        Lifetime gone;
        get("http://example.test/orphan", gone.token());
    }
    client->cancel(cancelled);
    // Still 1 although the orphan's owner has already gone: an explicit cancel reaches the
    // transport at once, while a dead owner is noticed during a frame.
    EXPECT_EQ(fake->cancelledCount(), 1u);
    fixture.frame();
    fixture.frame();
    EXPECT_TRUE(responses.empty());
    EXPECT_EQ(fake->cancelledCount(), 2u);  // the orphan's transfer went with its owner
    EXPECT_EQ(client->pendingCount(), 1u);  // only the stalled one

    client->cancel(stalled);
    client->cancel(stalled);  // a second cancel of the same id is ignored
    EXPECT_EQ(client->pendingCount(), 0u);
    EXPECT_EQ(fake->inFlight(), 0u);
}

TEST_F(HttpClientTest, OwnerGoingWhileTheAnswerWaitsDropsIt) {
    // Nothing is stalled here, so the default answer is ready when the owner goes. It is the check
    // at delivery that has to drop it.
    auto mortal = std::make_unique<Lifetime>();
    get("http://example.test/a", mortal->token());
    mortal.reset();
    fixture.frame();
    EXPECT_TRUE(responses.empty());
    EXPECT_EQ(client->pendingCount(), 0u);
}

TEST_F(HttpClientTest, OwnerGoingInAnEarlierCallbackOfTheSameFrameDropsItsAnswer) {
    auto second = std::make_unique<Lifetime>();
    client->request({.url = "http://example.test/1"}, owner.token(), [&](const HttpResponse& r) {
        responses.push_back(r);
        // Both answers are ready in this frame, so the client has to look at each owner just
        // before its callback. One check for the whole batch would still deliver the second.
        second.reset();
    });
    get("http://example.test/2", second->token());
    fixture.frame();
    ASSERT_EQ(responses.size(), 1u);
    EXPECT_EQ(responses[0].url, "http://example.test/1");
}

TEST_F(HttpClientTest, CallbacksMayStartAndCancelRequests) {
    fake->answer(200, "first");
    fake->answer(200, "second");
    // Declared ahead of the first request because the callback captures it by reference, and
    // filled in after it. That order works since no callback runs inside `request`.
    engine::RequestId sibling;
    client->request({.url = "http://example.test/1"}, owner.token(), [&](const HttpResponse& r) {
        responses.push_back(r);
        client->cancel(sibling);  // finished in the same poll: must not arrive
        get("http://example.test/3", owner.token());
    });
    sibling = get("http://example.test/2", owner.token());
    fixture.frame();
    // The request started inside the callback waits for the next frame. The sibling took "second"
    // from the queue although it was never delivered, which leaves the default answer for the
    // third.
    ASSERT_EQ(responses.size(), 1u);
    EXPECT_EQ(responses[0].body, "first");
    fixture.frame();
    ASSERT_EQ(responses.size(), 2u);
    EXPECT_EQ(responses[1].url, "http://example.test/3");  // the default answer
    EXPECT_EQ(responses[1].status, 200);
}

TEST_F(HttpClientTest, DestroyingTheClientCallsNothing) {
    fake->stall();
    bool called = false;
    client->download({.url = "http://example.test/big"}, fixture.dataDir() / "big.bin", owner.token(),
                     [&](const HttpResponse&) { called = true; });
    get("http://example.test/a", owner.token());
    client.reset();
    // A frame after the reset shows that nothing left in the frame steps still reaches the
    // destroyed client.
    fixture.frame();
    EXPECT_FALSE(called);
    EXPECT_TRUE(responses.empty());
}

TEST_F(HttpClientTest, DownloadReplacesTheTargetOnlyOn2xx) {
    struct Case {
        FakeTransport::Answer answer;
        std::string expected;  // the target's content afterwards
        bool isError;
    };
    // A 404 or 500 keeps the old file without being an error, so a caller has to look at the
    // status as well as `isError`. An empty 204 is a success and empties the target.
    const Case cases[] = {
        {FakeTransport::Answer::ok(200, "new"), "new", false},
        {FakeTransport::Answer::ok(204, ""), "", false},
        {FakeTransport::Answer::ok(404, "not found"), "old", false},
        {FakeTransport::Answer::ok(500, "oops"), "old", false},
        {FakeTransport::Answer::failure("timed out"), "old", true},
    };
    for (const Case& c : cases) {
        testing_support::TempDir dir;
        fs::path target = dir.path() / "pack.zip";
        // The unnamed stream closes at the end of this statement, so "old" is on disk before the
        // download starts.
        std::ofstream(target) << "old";
        fake->push(c.answer);
        std::vector<engine::DownloadProgress> progress;
        client->download(
            {.url = "http://example.test/pack.zip"}, target, owner.token(),
            [&](const HttpResponse& r) { responses.push_back(r); },
            [&](const engine::DownloadProgress& p) { progress.push_back(p); });
        fixture.frame();
        // `responses` grows over all the cases, hence `back()` for the current one, while
        // `progress` and the directory are new each time.
        ASSERT_FALSE(responses.empty());
        EXPECT_EQ(responses.back().isError, c.isError) << c.answer.status;
        // A download's body is not handed to the callback, not even the text of a 404.
        EXPECT_TRUE(responses.back().body.empty());
        EXPECT_EQ(readAll(target), c.expected) << c.answer.status;
        EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"pack.zip"}) << "no temporary file left";
        // An answer gives one progress report, even the empty 204. For a failed transfer the count
        // is left open.
        if (!c.isError) {
            EXPECT_EQ(progress.size(), 1u);
        }
    }
}

TEST_F(HttpClientTest, CancelledDownloadKeepsTheOldFile) {
    testing_support::TempDir dir;
    fs::path target = dir.path() / "pack.zip";
    std::ofstream(target) << "old";
    fake->stall();
    auto id = client->download({.url = "http://example.test/pack.zip"}, target, owner.token(),
                               [&](const HttpResponse& r) { responses.push_back(r); });
    // One frame passes before the cancel so the client has already polled the transfer, and one
    // after it to catch a late completion.
    fixture.frame();
    client->cancel(id);
    fixture.frame();
    EXPECT_TRUE(responses.empty());
    EXPECT_EQ(readAll(target), "old");
    EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"pack.zip"});
}

TEST(FakeTransportScript, QueueFirstThenLongestRouteThenDefault) {
    FakeTransport fake;
    // Routes match by the start of the URL and the longest match wins, so `deep/x` gets 202 and
    // not the shorter route's answer. Routing the same prefix again replaces its answer, which is
    // why `y` gets 203.
    fake.route("http://a.test/", FakeTransport::Answer::ok(201, "route"));
    fake.route("http://a.test/deep/", FakeTransport::Answer::ok(202, "deep"));
    fake.route("http://a.test/", FakeTransport::Answer::ok(203, "replaced"));
    fake.setDefault(FakeTransport::Answer::failure("no answer scripted"));
    // A queued answer goes to the first request whatever its URL. The same `deep/x` URL is asked
    // twice to show it: first "queued", then the route.
    fake.answer(200, "queued");
    std::vector<std::string> urls = {"http://a.test/deep/x", "http://a.test/deep/x", "http://a.test/y#frag",
                                     "http://b.test/"};
    for (size_t i = 0; i < urls.size(); ++i) fake.start(i, {.url = urls[i]}, nullptr);
    std::vector<std::pair<uint64_t, engine::DownloadProgress>> progress;
    auto finished = fake.poll(progress);
    ASSERT_EQ(finished.size(), 4u);
    EXPECT_EQ(finished[0].response.body, "queued");
    EXPECT_EQ(finished[1].response.status, 202);
    EXPECT_EQ(finished[2].response.status, 203);
    EXPECT_EQ(fake.requests()[2].url, "http://a.test/y");
    EXPECT_TRUE(finished[3].response.isError);
    EXPECT_EQ(finished[3].response.errorMessage, "no answer scripted");
    // A finished transfer is handed out by one poll and not repeated by the next.
    EXPECT_TRUE(fake.poll(progress).empty());

    // Being offline beats the scripted routes: this URL would otherwise be answered with 203.
    fake.setNetwork(false);
    EXPECT_FALSE(fake.hasNetwork());
    fake.start(9, {.url = "http://a.test/"}, nullptr);
    finished = fake.poll(progress);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].response.errorMessage, "no network");
}

}  // namespace
