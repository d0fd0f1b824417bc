// The ad layer's unit fixture: an app context on the headless engine posing as a device of
// choice (a store device by default, the simulator on request), with the state store (its
// launch count), a recording analytics module, an HTTP client on the fake transport, the
// console captured at DEBUG, and fakes for providers and network SDKs that record what they
// are asked.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ads/ad_network_sdk.hpp"
#include "ads/ads_base.hpp"
#include "ads/ads_consent.hpp"
#include "engine/net/http_client.hpp"
#include "engine/platform/headless/fake_transport.hpp"
#include "engine/platform/headless/recording_native_services.hpp"
#include "foundation/persistence/state.hpp"
#include "foundation/startup/app_context.hpp"
#include "foundation/startup/stand_ins.hpp"
#include "support/engine_fixture.hpp"

namespace ads_test {

struct AdsFixture {
    explicit AdsFixture(const char* device = "amazon-tablet")
        : ctx(fx.engine(), fx.storage(), native, *engine::DeviceProfile::builtIn(device), logger) {
        logger.setGlobalLogLevel(foundation::Logger::DEBUG);
        ctx.screen.setSize(480, 320);
        ctx.state = std::make_unique<foundation::StateStore>(ctx.engine.systemListeners(), ctx.storage,
                                                             ctx.logger, ctx.rng);
        ctx.layers.analytics = &analytics;
    }
    // Console lines holding the text.
    int linesWith(const std::string& text) const {
        return static_cast<int>(std::count_if(
            lines.begin(), lines.end(), [&](const auto& l) { return l.find(text) != std::string::npos; }));
    }
    std::vector<bool> ignores() const {
        std::vector<bool> out;
        for (const auto& c : analytics.calls)
            if (c["op"] == "setIgnore") out.push_back(c["ignore"].get<bool>());
        return out;
    }
    // Seconds on the wall clock since the fixture began.
    void advanceSeconds(double s) { fx.clock().advance(s * 1000); }
    void setLaunches(int n) { ctx.state->set("numLaunch", n); }

    testing_support::EngineFixture fx;
    engine::RecordingNativeServices native{fx.engine().completions()};
    std::vector<std::string> lines;
    foundation::Logger logger{[this](const std::string& l) { lines.push_back(l); }};
    foundation::AppContext ctx;
    foundation::StandInAnalytics analytics{logger};
    engine::HttpClient http{fx.engine().frameSteps(), fx.engine().log(),
                            std::make_unique<engine::FakeTransport>()};
    ads::Consent consent;
    ads::ProviderEnv env{.ctx = ctx, .http = http, .consent = &consent};
};

// An SDK that records every call as text ("init", "load interstitial {...}", ...), answers
// isLoaded from a set the test fills, and lets the test send events through its listener.
class FakeSdk final : public ads::AdNetworkSdk {
  public:
    struct Record {
        std::vector<std::string> calls;
        nlohmann::json initOptions;
        std::map<std::string, nlohmann::json> loadOptions;
        std::vector<std::string> loaded;
        Listener listener;
    };
    explicit FakeSdk(Record& record) : m_r(record) {}
    void init(Listener listener, const nlohmann::json& options) override {
        m_r.calls.push_back("init");
        m_r.initOptions = options;
        m_r.listener = std::move(listener);
    }
    void load(const std::string& type, const nlohmann::json& options) override {
        m_r.calls.push_back("load " + type);
        m_r.loadOptions[type] = options;
    }
    void show(const std::string& type, const nlohmann::json& options) override {
        m_r.calls.push_back("show " + type + (options.is_null() ? "" : " " + options.dump()));
    }
    void hide(const std::string& type, const nlohmann::json& options) override {
        m_r.calls.push_back("hide " + type + (options.is_null() ? "" : " " + options.dump()));
    }
    bool isLoaded(const std::string& type, const nlohmann::json&) override {
        return std::find(m_r.loaded.begin(), m_r.loaded.end(), type) != m_r.loaded.end();
    }
    void setUserDetails(const nlohmann::json& details) override {
        m_r.calls.push_back("setUserDetails " + details.dump());
    }
    std::string testAdUnitId(const std::string& type) const override { return "test-unit-" + type; }

  private:
    Record& m_r;
};

// Sends an SDK event with phase and type through the recorded listener.
inline void sdkEvent(FakeSdk::Record& r, const std::string& phase, const std::string& type = "",
                     nlohmann::json extra = nlohmann::json::object()) {
    extra["phase"] = phase;
    if (!type.empty()) extra["type"] = type;
    ASSERT_TRUE(r.listener) << "the SDK was not started";
    r.listener(extra);
}

// A provider that accepts or declines each kind as told and records each request as
// "TAG:operation".
class FakeProvider final : public ads::AdsBase {
  public:
    struct Script {
        bool valid = true, started = true, accepts = false;
    };
    FakeProvider(std::string tag, foundation::Logger& logger, Script script, std::vector<std::string>& calls)
        : AdsBase(tag, logger), m_script(script), m_calls(calls) {
        m_valid = script.valid;
        m_started = script.started;
    }
    void start() override {
        record("start");
        m_started = true;
    }
    bool showInterstitial() override { return record("interstitial"); }
    bool showBanner(const nlohmann::json&) override { return record("banner"); }
    bool hideBanner(const nlohmann::json&) override { return record("hideBanner"); }
    bool showAllNativeAds(std::vector<nlohmann::json>& list) override {
        if (m_script.accepts) list.push_back({{"title", type()}});
        return record("allNative");
    }
    bool showNativeAd(nlohmann::json& target) override {
        if (m_script.accepts) target["title"] = type();
        return record("native");
    }
    bool canShowRewardedVideo() override { return record("canVideo"); }
    bool showRewardedVideo(std::function<void()> onReward) override {
        if (m_script.accepts && onReward) onReward();
        return record("video");
    }
    bool showPanelView(bool) override { return record("panel"); }
    bool hidePanelView(const nlohmann::json&) override { return record("hidePanel"); }
    bool setUserDetails(const nlohmann::json&) override { return record("userDetails"); }

  private:
    bool record(const std::string& op) {
        m_calls.push_back(type() + ":" + op);
        return m_script.accepts;
    }
    Script m_script;
    std::vector<std::string>& m_calls;
};

}  // namespace ads_test
