// The counter client on the real HTTP transport against a server on 127.0.0.1: what a count
// looks like on the wire, and what a hostile answer does to it.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/net/curl_transport.hpp"
#include "support/engine_fixture.hpp"
#include "support/local_http_server.hpp"
#include "telemetry/stathat.hpp"

namespace {

using telemetry::StatHatPost;
using telemetry::StatHatResponse;

class StatHatWire : public ::testing::Test {
  protected:
    StatHatWire() {
        stathat = std::make_unique<telemetry::StatHat>(
            http, telemetry::StatHatDefaults{.base_url_query = server.baseUrl() + "/"},
            [this](const std::string& line) { lines.push_back(line); });
        EXPECT_TRUE(stathat->init({{"api", "ez"}, {"user_key", "KEY-1"}}));
    }
    ~StatHatWire() override { stathat.reset(); }

    // Counts once and runs frames in real time until the answer has come.
    StatHatResponse countOnce() {
        std::optional<StatHatResponse> got;
        (void)stathat->count(StatHatPost{.name = "amazon - Sessions",
                                         .number = 1,
                                         .callback = [&](const StatHatResponse& r) { got = r; }});
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!got && std::chrono::steady_clock::now() < end) {
            fixture.frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(got) << "no answer";
        return got.value_or(StatHatResponse{});
    }

    testing_support::LocalHttpServer server;
    testing_support::EngineFixture fixture;
    engine::HttpClient http{fixture.engine().frameSteps(), fixture.engine().log(),
                            std::make_unique<engine::CurlTransport>()};
    std::vector<std::string> lines;
    std::unique_ptr<telemetry::StatHat> stathat;
};

TEST_F(StatHatWire, ACountIsABarePostWithoutBodyHeaders) {
    server.route("POST", "/ez", {.body = R"({"status":200,"msg":"ok"})"});
    // The flag is kept and read by nothing: the request stays the same.
    stathat->rest().useBase64(true);
    EXPECT_TRUE(stathat->rest().usesBase64());
    const auto r = countOnce();
    EXPECT_FALSE(r.isError);
    EXPECT_EQ(r.responseMsg, "ok");
    const auto got = server.requests();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].method, "POST");
    EXPECT_EQ(got[0].target, "/ez?ezkey=KEY-1&stat=amazon+-+Sessions&count=1");
    EXPECT_EQ(got[0].body, "");
    for (const char* name : {"Content-Type", "Content-Length", "Transfer-Encoding"})
        EXPECT_EQ(got[0].header(name), "") << name;
}

TEST_F(StatHatWire, AnAnswerNestedTooDeepIsAnUnknownErrorNotACrash) {
    const size_t depth = 200'000;
    server.route("POST", "/ez", {.body = std::string(depth, '[') + std::string(depth, ']')});
    const auto r = countOnce();
    EXPECT_TRUE(r.isError);
    EXPECT_EQ(r.responseMsg, "unknown error");
    EXPECT_TRUE(lines.size() == 4u) << "nothing printed with debug off";
}

}  // namespace
