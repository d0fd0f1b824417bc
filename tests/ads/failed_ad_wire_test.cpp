// A network provider over the real analytics facade, its tracker on the real HTTP transport and
// a server on 127.0.0.1: whether the period-of-use hits reach the wire after a full-screen ad
// closed or failed.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "ads/ads_admob.hpp"
#include "ads/ads_fixture.hpp"
#include "ads/ads_kidoz.hpp"
#include "engine/engine.hpp"
#include "engine/net/curl_transport.hpp"
#include "support/local_http_server.hpp"
#include "telemetry/analytics.hpp"
#include "telemetry/ga_test_bed.hpp"

namespace {

using ads_test::AdsFixture;
using ads_test::FakeSdk;
using ads_test::sdkEvent;
using nlohmann::json;

struct Wired {
    Wired() {
        server.route("POST", "/collect", {.status = 200});
        analytics.init({{"collectUrl", server.baseUrl() + "/collect"},
                        {"ga_app", {{"active", true}, {"isLive", false}, {"testID", "UA-APP"}}}},
                       "uuid-1", "com.example.pkg");
        f.ctx.layers.analytics = &analytics;
        f.consent.set(ads::ConsentLevel::Yes);
    }
    ~Wired() { f.ctx.layers.analytics = nullptr; }

    std::unique_ptr<ads::AdsBase> provider(const std::string& network) {
        auto sdk = std::make_unique<FakeSdk>(record);
        if (network == "admob")
            return std::make_unique<ads::AdsAdmob>(
                json{{"appId", "a"}, {"interstitial", {{"adUnitId", "i"}}}}, ads::ProviderCallbacks{}, f.env,
                std::move(sdk));
        return std::make_unique<ads::AdsKidoz>(json{{"publisherID", "p"}, {"securityToken", "s"}},
                                               ads::ProviderCallbacks{}, f.env, std::move(sdk));
    }
    void system(engine::SystemEventType type) { f.fx.engine().dispatchSystem({type}); }
    // The "sc" of every period-of-use hit on the wire, once nothing is under way, sorted (the
    // requests travel side by side).
    std::vector<std::string> periods() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        do {
            f.fx.frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } while (http.pendingCount() > 0 && std::chrono::steady_clock::now() < end);
        std::vector<std::string> out;
        for (const auto& r : server.requests())
            if (auto sc = telemetry_test::field(r.body, "sc"); !sc.empty()) out.push_back(sc);
        std::sort(out.begin(), out.end());
        return out;
    }

    testing_support::LocalHttpServer server;
    AdsFixture f;
    engine::HttpClient http{f.fx.engine().frameSteps(), f.fx.engine().log(),
                            std::make_unique<engine::CurlTransport>()};
    telemetry::Analytics analytics{
        f.logger, telemetry::AnalyticsDef{.makeClient =
                                              [this](const std::string& url) {
                                                  return std::make_unique<telemetry::GaClient>(
                                                      telemetry::GaServices{.engine = f.fx.engine(),
                                                                            .http = http,
                                                                            .storage = f.fx.storage(),
                                                                            .logger = f.logger,
                                                                            .hourOfDay = [] { return 9; }},
                                                      telemetry_test::phone(), url);
                                              },
                                          .defaultLabel = [] { return std::string("com.example.pkg"); }}};
    FakeSdk::Record record;
};

TEST(FailedAdOnTheWire, ThePeriodOfUseIsReportedAgainAfterAnAdFailedAsAfterOneClosed) {
    for (const char* network : {"admob", "kidoz"}) {
        for (const char* ending : {"closed", "failed"}) {
            SCOPED_TRACE(std::string(network) + " " + ending);
            Wired w;
            auto provider = w.provider(network);
            sdkEvent(w.record, "init");
            sdkEvent(w.record, "loaded", "interstitial");
            w.record.loaded = {"interstitial"};
            w.system(engine::SystemEventType::ApplicationResume);
            ASSERT_TRUE(provider->showInterstitial());
            w.system(engine::SystemEventType::ApplicationSuspend);  // under the ad: not a period's end
            w.system(engine::SystemEventType::ApplicationResume);
            sdkEvent(w.record, ending, "interstitial");
            w.system(engine::SystemEventType::ApplicationSuspend);
            EXPECT_EQ(w.periods(), (std::vector<std::string>{"end", "start"}));
        }
    }
}

}  // namespace
