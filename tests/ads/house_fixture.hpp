// A house-ad provider on the headless engine, talking to a real local server through curl: the
// settings name the server as the catalogue host, the state store and the cached files live in
// one data folder for the fixture's whole life, so a new run (newRun) sees what the last kept.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ads/ads_house.hpp"
#include "engine/net/curl_transport.hpp"
#include "engine/platform/headless/recording_native_services.hpp"
#include "foundation/config/settings.hpp"
#include "foundation/persistence/state.hpp"
#include "support/engine_fixture.hpp"
#include "support/files.hpp"
#include "support/local_http_server.hpp"

namespace house_test {

namespace fs = std::filesystem;
using nlohmann::json;
using Answer = testing_support::LocalHttpServer::Answer;

inline std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
inline void writeText(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}
// The smallest picture that decodes: one orange pixel.
inline const std::string kTinyPng(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01"
    "\x08\x06\x00\x00\x00\x1f\x15\xc4\x89\x00\x00\x00\x0d\x49\x44\x41\x54\x78\xda\x63\xf8\xdf\xc0"
    "\xf0\x1f\x00\x06\x80\x02\x7f\xcf\x12\x09\xf1\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
    70);

using testing_support::filesIn;

struct AppEntry {
    std::string package;
    double ranking;
    bool focused = false;
    std::string image = "";  // empty: package + ".png"
};

class HouseFixture : public ::testing::Test {
  protected:
    HouseFixture() {
        writeText(resources.path() / "Classes/Config/settings.json",
                  json{{"houseAdsHost", server.baseUrl()}}.dump());
        server.route("GET", "/img/", {.body = kTinyPng});
        server.route("GET", "/gfx/", {.body = kTinyPng});
        newRun();
    }
    ~HouseFixture() override { house.reset(); }

    // A catalogue of the apps, each with a "1x1" creative named after it.
    json catalogue(const std::vector<AppEntry>& apps, double changed = 1) const {
        json out = {
            {"general",
             {{"Changed", changed},
              {"creatives_path", server.baseUrl() + "/img/"},
              {"graphics_path", server.baseUrl() + "/gfx/"}}},
            {"graphics", {{"install_market", "install.png"}}},
            {"links", {{"base", "market://details?id="}}},
            {"apps", json::object()},
        };
        for (const auto& a : apps) {
            out["apps"][a.package] = {
                {"Package", a.package},
                {"AppleID", 100},
                {"Ranking", a.ranking},
                {"creatives",
                 {{"1x1",
                   {{"ImageName", a.image.empty() ? a.package + ".png" : a.image},
                    {"CreativeTitle", "Title " + a.package},
                    {"CreativeText", "Text " + a.package}}}}},
            };
            if (a.focused) out["apps"][a.package]["isFocused"] = true;
        }
        return out;
    }
    void serveCatalogue(const json& c) { server.route("GET", "/house.php", {.body = c.dump()}); }
    void serveCatalogue(Answer a) { server.route("GET", "/house.php", std::move(a)); }

    fs::path support() const { return fx.dataDir() / "application-support"; }
    fs::path tiles() const { return support() / "creatives/1x1"; }
    fs::path cached() const { return support() / "house.json"; }

    // Ends the provider and the state store (saved, as the app's exit does) and starts over on
    // the same data folder, posing as the device profile.
    void newRun(const std::string& profile = "simulator") {
        newRun(*engine::DeviceProfile::builtIn(profile));
    }
    void newRun(const engine::DeviceProfile& profile) {
        house.reset();
        if (ctx && ctx->state) (void)ctx->state->save();
        env.reset();
        ctx.reset();
        ctx = std::make_unique<foundation::AppContext>(fx.engine(), fx.storage(), native, profile, logger);
        ctx->print = [](const std::string&) {};
        ctx->settings = std::make_unique<foundation::Settings>(fx.storage(), logger);
        ctx->state = std::make_unique<foundation::StateStore>(fx.engine().systemListeners(), fx.storage(),
                                                              logger, ctx->rng);
        ctx->state->set("packageName", "com.test.app", false);
        env = std::make_unique<ads::ProviderEnv>(ads::ProviderEnv{*ctx, http});
    }
    ads::AdsHouse& build(ads::ProviderCallbacks callbacks = {}) {
        house.reset();
        lines.clear();
        house = std::make_unique<ads::AdsHouse>(json{{"for_kids", true}}, callbacks, *env);
        return *house;
    }
    // Frames in real time until pred holds or 5 s pass.
    template <class Pred>
    bool runUntil(Pred pred, int timeoutMs = 5000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!pred() && std::chrono::steady_clock::now() < end) {
            fx.frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return pred();
    }
    // Until the catalogue and every image download have ended, each picture's check included
    // (a download waits under its staging name until its check answers).
    void settle() {
        auto staging = [&] {
            for (const fs::path& dir : {tiles(), support() / "creatives/graphics"})
                for (const auto& name : filesIn(dir))
                    if (name.size() > 9 && name.compare(name.size() - 9, 9, ".download") == 0) return true;
            return false;
        };
        ASSERT_TRUE(runUntil([&] { return http.pendingCount() == 0 && !staging(); }));
    }
    ads::AdsHouse& buildAndSettle(const json& c) {
        serveCatalogue(c);
        auto& h = build();
        settle();
        return h;
    }

    // The package of the single tile's record, or "" when there is none.
    std::string tile() {
        json record = json::object();
        return house->showNativeAd(record) ? record.value("package", "?") : "";
    }
    json state(const char* key) const { return ctx->state->get(key); }

    int count(const std::string& text) const {
        int n = 0;
        for (const auto& l : lines) n += l.find(text) != std::string::npos;
        return n;
    }
    std::string allLines() const {
        std::string out;
        for (const auto& l : lines) out += l + "\n";
        return out;
    }

    testing_support::LocalHttpServer server;
    testing_support::TempDir resources;
    testing_support::EngineFixture fx{{.contentWidth = 480, .contentHeight = 320, .drawEveryFrame = false},
                                      resources.path()};
    engine::RecordingNativeServices native{fx.engine().completions()};
    std::vector<std::string> lines;
    foundation::Logger logger{[this](const std::string& text) { lines.push_back(text); }};
    engine::HttpClient http{fx.engine().frameSteps(), fx.engine().log(),
                            std::make_unique<engine::CurlTransport>()};
    std::unique_ptr<foundation::AppContext> ctx;
    std::unique_ptr<ads::ProviderEnv> env;
    std::unique_ptr<ads::AdsHouse> house;
};

}  // namespace house_test
