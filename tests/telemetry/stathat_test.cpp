// The counter client on the scripted transport: its refusals, the shape of every request, how
// an answer becomes a response, and that the account key never reaches a printed line.
#include "telemetry/stathat.hpp"

#include <gtest/gtest.h>

#include "engine/platform/headless/fake_transport.hpp"
#include "support/engine_fixture.hpp"

namespace {

using engine::FakeTransport;
using telemetry::StatHat;
using telemetry::StatHatPost;
using telemetry::StatHatResponse;

class StatHatTest : public ::testing::Test {
  protected:
    StatHatTest() {
        // Kept in a local first so that its address can be stored before ownership moves into the
        // client.
        auto transport = std::make_unique<FakeTransport>();
        fake = transport.get();
        http = std::make_unique<engine::HttpClient>(fixture.engine().frameSteps(), fixture.engine().log(),
                                                    std::move(transport));
        // The two bases are distinct so that a request shows which one it used: counts and values
        // go to the first, the operations that need a token to the second. Both end in a slash
        // because paths are appended directly.
        stathat =
            std::make_unique<StatHat>(*http,
                                      telemetry::StatHatDefaults{.base_url_query = "https://api.test/",
                                                                 .base_url_request = "https://x.test/x/"},
                                      [this](const std::string& line) { lines.push_back(line); });
    }
    // The defaults are a full set, with a token, so all operations are open. Tests of a missing
    // token or of bad options pass their own object.
    bool ready(nlohmann::json options = {{"api", "ez"}, {"user_key", "KEY-1"}, {"token", "TOK-9"}}) {
        return stathat->init(options);
    }
    // Gives an empty string when nothing was printed, so a missing line shows as a failed
    // comparison and not as a read from an empty vector.
    std::string last() const { return lines.empty() ? "" : lines.back(); }

    testing_support::EngineFixture fixture;
    FakeTransport* fake = nullptr;
    std::unique_ptr<engine::HttpClient> http;
    std::unique_ptr<StatHat> stathat;
    std::vector<std::string> lines;
};

TEST_F(StatHatTest, InitRefusesBadOptionsInOrderAndOnlyOnce) {
    struct Case {
        nlohmann::json options;
        const char* line;
    };
    // The empty object lacks both api and user_key, and the line names api, so api is checked
    // first, then user_key, then token. The token may be left out altogether, as the successful
    // call below does, but an empty one is refused.
    const Case cases[] = {
        {"ez", "STATHAT: Cannot initialize with provided options"},
        {{{"api", "ez"}}, "STATHAT: Cannot initialize with provided user_key"},
        {{{"api", "ez"}, {"user_key", ""}}, "STATHAT: Cannot initialize with provided user_key"},
        {{{"api", "ez"}, {"user_key", 7}}, "STATHAT: Cannot initialize with provided user_key"},
        {{{"api", "classic"}, {"user_key", "k"}}, "STATHAT: Cannot initialize with provided api"},
        {{{"user_key", "k"}}, "STATHAT: Cannot initialize with provided api"},
        {nlohmann::json::object(), "STATHAT: Cannot initialize with provided api"},
        {{{"api", "ez"}, {"user_key", "k"}, {"token", ""}}, "STATHAT: Cannot initialize with provided token"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(stathat->init(c.options)) << c.options.dump();
        EXPECT_EQ(last(), c.line);
    }
    // None of the refusals may leave the client half set up, as the same object has to accept good
    // options next.
    EXPECT_FALSE(stathat->initialised());
    lines.clear();
    EXPECT_TRUE(ready({{"api", "ez"}, {"user_key", "KEY-1"}}));
    EXPECT_EQ(lines, (std::vector<std::string>{std::string(29, '-'), "STATHAT: INITIALIZING",
                                               "STATHAT: VERSION: 0.81", std::string(29, '-')}));
    // These options lack an api as well, yet the line speaks of the earlier initialization, so
    // that check comes before the options are looked at.
    EXPECT_FALSE(ready({{"user_key", "OTHER"}}));
    EXPECT_EQ(last(), "STATHAT: Plugin has already been initialized");
    (void)stathat->count(StatHatPost{.name = "n", .number = 1});
    ASSERT_EQ(fake->requests().size(), 1u);
    EXPECT_NE(fake->requests()[0].url.find("ezkey=KEY-1&"), std::string::npos) << "the first options stay";
}

TEST_F(StatHatTest, CountAndValueRefuseBadArgumentsWithoutARequest) {
    // The arguments are fine here; the call is refused because init() has not run. A refusal is an
    // empty optional, which tests as false.
    EXPECT_FALSE(stathat->count(StatHatPost{.name = "x", .number = 1}));
    EXPECT_EQ(last(), "STATHAT: Plugin has not yet been initialized");
    ASSERT_TRUE(ready());
    const std::string refused = "STATHAT: Plugin has encountered an error for operation count. ";
    struct Case {
        StatHatPost post;
        const char* why;
    };
    // The fields accept values of several types, so a wrong type is found at run time: a number as
    // name, text as count or time. An empty statKey is refused too, though a valid one does not
    // appear in the address.
    const Case cases[] = {
        {{.name = "", .number = 1}, "name is invalid"},
        {{.name = 3, .number = 1}, "name is invalid"},
        {{.name = "x", .number = "1"}, "count is invalid"},
        {{.name = "x", .number = 1, .time = "now"}, "time is invalid"},
        {{.name = "x", .number = 1, .statKey = ""}, "statKey is invalid"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(stathat->count(c.post));
        EXPECT_EQ(last(), refused + c.why);
        EXPECT_FALSE(stathat->value(c.post));
        EXPECT_EQ(last(), refused + c.why) << "value names the operation count too";
    }
    // Covers the call before init() as well as the whole table, since the fake keeps its requests
    // from the start of the test.
    EXPECT_TRUE(fake->requests().empty());
}

TEST_F(StatHatTest, EveryOperationRequestsItsOwnMethodAndUrl) {
    ASSERT_TRUE(ready());
    // Does nothing, but must not be empty: list refuses an empty callback before it sends
    // anything.
    const telemetry::StatHatCallback cb = [](const StatHatResponse&) {};
    struct Case {
        std::function<std::optional<uint64_t>(StatHat&)> call;
        const char* method;
        const char* url;
    };
    // Parameters are form-encoded: in "a b\nc/d" the space becomes +, the line feed becomes %0D%0A
    // and the slash %2F. An offset or time appears just when it is given, and a null id1 drops its
    // part of the path. For data, t joins duration and interval, so "1w" and "1d" give 1w1d.
    const Case cases[] = {
        {[](StatHat& s) { return s.count(StatHatPost{.name = "apple - Sessions", .number = 1}); }, "POST",
         "https://api.test/ez?ezkey=KEY-1&stat=apple+-+Sessions&count=1"},
        {[](StatHat& s) {
             return s.count(StatHatPost{.name = "a b\nc/d", .number = 2.5, .time = 1700000000});
         },
         "POST", "https://api.test/ez?ezkey=KEY-1&stat=a+b%0D%0Ac%2Fd&count=2.5&t=1700000000"},
        {[](StatHat& s) { return s.value(StatHatPost{.name = "x", .number = 7, .statKey = "sk"}); }, "POST",
         "https://api.test/ez?ezkey=KEY-1&stat=x&value=7"},
        {[&](StatHat& s) { return s.list(cb, 20); }, "POST", "https://x.test/x/TOK-9/statlist?offset=20"},
        {[&](StatHat& s) { return s.list(cb); }, "POST", "https://x.test/x/TOK-9/statlist"},
        {[&](StatHat& s) { return s.info(cb, "my stat"); }, "POST",
         "https://x.test/x/TOK-9/stat?name=my+stat"},
        {[&](StatHat& s) { return s.data("id0", nullptr, "1w", "1d", cb); }, "POST",
         "https://x.test/x/TOK-9/data/id0?t=1w1d"},
        {[&](StatHat& s) { return s.data("id0", "id1", "1w", "1d", cb); }, "POST",
         "https://x.test/x/TOK-9/data/id0/id1?t=1w1d"},
        {[&](StatHat& s) { return s.data_summary("id0", "id1", "2w", cb); }, "POST",
         "https://x.test/x/TOK-9/data/id0/id1?summary=2w"},
        {[&](StatHat& s) { return s.remove("id0"); }, "DELETE", "https://x.test/x/TOK-9/stats/id0"},
    };
    // One counter serves all operations of a client, so the ten calls get 1 to 10 in table order.
    // Putting a refused call among them could change the numbers that follow.
    uint64_t expectedId = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(c.call(*stathat), std::optional<uint64_t>(++expectedId)) << c.url;
        ASSERT_FALSE(fake->requests().empty());
        EXPECT_EQ(fake->requests().back().method, c.method);
        EXPECT_EQ(fake->requests().back().url, c.url);
        // Everything is carried in the address, even for POST, so the body has to stay empty.
        EXPECT_TRUE(fake->requests().back().body.empty());
    }
}

TEST_F(StatHatTest, ExportOperationsRefuseWithoutATokenBeforeLookingAtTheirArguments) {
    // Without a token init() still succeeds, which leaves count and value usable and closes just
    // the export operations.
    ASSERT_TRUE(ready({{"api", "ez"}, {"user_key", "KEY-1"}}));
    EXPECT_FALSE(stathat->list({}));
    EXPECT_EQ(last(), "STATHAT: Operation LIST cannot be performed due to invalid TOKEN");
    // All the arguments here are unusable too, so the token line shows which check comes first.
    EXPECT_FALSE(stathat->data(nullptr, nullptr, 1, 2, {}));
    EXPECT_EQ(last(), "STATHAT: Operation DATA cannot be performed due to invalid TOKEN");
    EXPECT_FALSE(stathat->remove(""));
    EXPECT_EQ(last(), "STATHAT: Operation DELETE cannot be performed due to invalid TOKEN");

    // A second client on the same transport, this time with a token, so that the argument checks
    // are reached. It prints into the same lines, which lets last() serve both.
    StatHat withToken(*http, {.base_url_query = "q/", .base_url_request = "r/"},
                      [this](const std::string& line) { lines.push_back(line); });
    ASSERT_TRUE(withToken.init({{"api", "ez"}, {"user_key", "k"}, {"token", "t"}}));
    const telemetry::StatHatCallback cb = [](const StatHatResponse&) {};
    struct Case {
        std::function<std::optional<uint64_t>()> call;
        const char* line;
    };
    // The third argument of data is the duration and the fourth the interval, and both must be
    // text. A null id1 is allowed, but an empty one is not. data_summary reports its refusals
    // under the name data.
    const Case cases[] = {
        {[&] { return withToken.list({}); }, "Operation list failed. Invalid callback"},
        {[&] { return withToken.data("a", nullptr, "1w", 5, cb); },
         "Operation data failed. Invalid interval"},
        {[&] { return withToken.data("a", nullptr, 5, "1d", cb); },
         "Operation data failed. Invalid duration"},
        {[&] { return withToken.data("", nullptr, "1w", "1d", cb); }, "Operation data failed. Invalid id0"},
        {[&] { return withToken.data_summary("a", "", "2w", cb); }, "Operation data failed. Invalid id1"},
        {[&] { return withToken.remove(""); }, "Operation delete failed. Invalid id"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(c.call());
        EXPECT_EQ(last(), std::string("STATHAT: ") + c.line);
    }
    EXPECT_TRUE(fake->requests().empty());
}

TEST_F(StatHatTest, AnswersBecomeResponsesForTheCallback) {
    ASSERT_TRUE(ready());
    struct Case {
        FakeTransport::Answer answer;
        const char* type;
        bool isError;
        const char* message;
        int status;
    };
    // The HTTP status alone does not settle the outcome: a 200 with an Error field or with an
    // empty body is an error. A failed connection is reported with status 0. For the 404 the
    // message is the client's own and not the text of the body.
    const Case cases[] = {
        {FakeTransport::Answer::ok(200, R"({"status":200,"msg":"ok"})"), "count", false, "ok", 200},
        {FakeTransport::Answer::ok(200, R"({"Error":"bad key"})"), "count", true, "bad key", 200},
        {FakeTransport::Answer::ok(500, "  <html>oops</html>"), "count", true, "unknown error", 500},
        {FakeTransport::Answer::ok(404, "404 page not found"), "value", true, "invalid stat specified", 404},
        {FakeTransport::Answer::ok(200, ""), "count", true, "unknown error", 200},
        {FakeTransport::Answer::failure("refused"), "count", true, "unknown error", 0},
        {FakeTransport::Answer::ok(200, R"([{"name":"a"}])"), "list", false, "ok", 200},
    };
    for (const auto& c : cases) {
        // Queued for the next request, so it has to be pushed before the call below.
        fake->push(c.answer);
        std::vector<StatHatResponse> got;
        auto cb = [&got](const StatHatResponse& r) { got.push_back(r); };
        // Picks the operation under test from the type the response should report. The callback is
        // passed directly to list, but as a field of the post to the other two.
        const auto id = std::string(c.type) == "list" ? stathat->list(cb)
                        : std::string(c.type) == "value"
                            ? stathat->value(StatHatPost{.name = "x", .number = 1, .callback = cb})
                            : stathat->count(StatHatPost{.name = "x", .number = 1, .callback = cb});
        EXPECT_TRUE(got.empty()) << "never inside the call";
        // Answers are handed out by the frame. It also has to run before this pass of the loop
        // ends, because the callback holds a reference to got.
        fixture.frame();
        ASSERT_EQ(got.size(), 1u) << c.message;
        EXPECT_EQ(got[0].name, "stathatRequest");
        EXPECT_EQ(got[0].responseType, c.type);
        // The id returned by the call comes back in the response, which lets a caller match the
        // two when several requests are under way.
        EXPECT_EQ(std::optional<uint64_t>(got[0].responseId), id);
        EXPECT_EQ(got[0].isError, c.isError) << c.message;
        EXPECT_EQ(got[0].responseMsg, c.message);
        EXPECT_EQ(got[0].status, c.status);
        // The decoded body is handed on for list; the count and value responses have a null
        // payload.
        EXPECT_EQ(!got[0].payload.is_null(), std::string(c.type) == "list");
    }
    // At least one, because several answers in the table are not JSON and the exact number of
    // lines is not fixed here.
    EXPECT_GE(std::count(lines.begin(), lines.end(),
                         "STATHAT: Couldn't parse response. Check your input parameters"),
              1);
}

TEST_F(StatHatTest, StartUpCountsHearOnlyWhetherA2xxCame) {
    ASSERT_TRUE(ready());
    std::vector<bool> delivered;
    // This overload takes a plain bool callback. The 200 has no body and still counts as
    // delivered, whereas the same answer to a StatHatPost is reported as an error.
    for (auto answer : {FakeTransport::Answer::ok(200), FakeTransport::Answer::ok(503),
                        FakeTransport::Answer::failure("x")}) {
        fake->push(answer);
        // The callback comes once per call, after a dropped connection too, so a caller waiting
        // for it is not left hanging.
        stathat->count("apple - New users", 1, [&](bool ok) { delivered.push_back(ok); });
        fixture.frame();
    }
    EXPECT_EQ(delivered, (std::vector<bool>{true, false, false}));
}

TEST_F(StatHatTest, WithoutANetworkNothingIsSentAndNoCallbackFollows) {
    ASSERT_TRUE(ready());
    fake->setNetwork(false);
    bool called = false;
    // The call is refused on the spot with an empty optional. A caller must check that result, as
    // the callback does not report this case.
    EXPECT_FALSE(
        stathat->count(StatHatPost{.name = "x", .number = 1, .callback = [&](auto&) { called = true; }}));
    fixture.frame();
    EXPECT_FALSE(called);
    EXPECT_TRUE(fake->requests().empty());
    EXPECT_EQ(last(), "STATHAT: Could not perform request. No network connection");
    fake->setNetwork(true);
    // The refused call used up number 1, so ids may have gaps but are not handed out twice.
    EXPECT_EQ(stathat->count(StatHatPost{.name = "x", .number = 1}), std::optional<uint64_t>(2))
        << "the number was spent";
}

TEST_F(StatHatTest, TheKeyAndTokenNeverReachAPrintedLine) {
    ASSERT_TRUE(ready());
    // Answers are taken in order: the count meets the failure and the list gets the page. The page
    // contains the key and the token, so printing an undecodable body as it came would show them.
    fake->fail("refused");
    fake->answer(200, "<html>KEY-1 TOK-9</html>");
    (void)stathat->count(StatHatPost{.name = "x", .number = 1, .callback = [](auto&) {}});
    (void)stathat->list([](auto&) {});
    fixture.frame();
    for (const auto& l : lines) {
        EXPECT_EQ(l.find("KEY-1"), std::string::npos) << l;
        EXPECT_EQ(l.find("TOK-9"), std::string::npos) << l;
    }
    // The filter is also tried directly: it replaces the key's value and leaves the rest of the
    // text as it was.
    EXPECT_EQ(stathat->rest().forLog("ezkey=KEY-1&x"), "ezkey=<hidden>&x");
}

TEST(StatHatRest, Base64RoundTripsATable) {
    // Two bytes leave one place to pad and three leave none. The JSON value is first written
    // without spaces as {"a":1}, seven bytes, which gives twelve characters ending in two padding
    // signs.
    EXPECT_EQ(telemetry::StatHatRest::convertToBase64("Ma"), "TWE=");
    EXPECT_EQ(telemetry::StatHatRest::convertToBase64("Man"), "TWFu");
    EXPECT_EQ(telemetry::StatHatRest::convertToBase64(nlohmann::json{{"a", 1}}), "eyJhIjoxfQ==");
    testing_support::EngineFixture fixture;
    engine::HttpClient http(fixture.engine().frameSteps(), fixture.engine().log(),
                            std::make_unique<FakeTransport>());
    std::vector<std::string> printed;
    telemetry::SimpleLog log{.print = [&](const std::string& l) { printed.push_back(l); }};
    telemetry::StatHatRest rest(http, log);
    // The line break and the asterisk are outside the Base64 alphabet and are skipped, which
    // leaves the text encoded above. The decoded JSON is not returned but printed as one indented
    // line entry, hence the check on printed.
    rest.convertFromBase64("eyJh\nIjox*fQ==");
    EXPECT_EQ(printed, (std::vector<std::string>{"{\n  \"a\": 1\n}"}));
}

}  // namespace
