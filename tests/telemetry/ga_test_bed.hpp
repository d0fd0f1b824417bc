// A measurement client's surroundings for unit tests: a headless engine on the manual clock,
// the HTTP client on the scripted transport, a logger and console that keep their lines, a
// scripted web view, and a fixed local hour.
#pragma once

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/headless/fake_transport.hpp"
#include "foundation/log/logger.hpp"
#include "support/engine_fixture.hpp"
#include "telemetry/ga_client.hpp"

namespace telemetry_test {

inline constexpr const char* kCollect = "http://collect.test/collect";

// A phone that is no Apple device, on the store's own hardware.
inline telemetry::GaDevice phone() {
    return {.model = "Pixel",
            .environment = "device",
            .appName = "Mottlebay Scratch",
            .appVersion = "1.0",
            .language = "en",
            .pixelWidth = 1080,
            .pixelHeight = 1920,
            .contentWidth = 569,
            .contentHeight = 320};
}

inline telemetry::GaDevice iphone() {
    auto d = phone();
    d.model = "iPhone";
    return d;
}

// The web view the client opens: the test reports its navigations.
struct ScriptedWebView {
    struct View final : telemetry::GaWebView {
        explicit View(ScriptedWebView& owner) : m_owner(owner) {}
        ~View() override { m_owner.open = false; }
        ScriptedWebView& m_owner;
    };
    telemetry::GaWebViewOpener opener() {
        return [this](const std::string& page, telemetry::GaWebViewFrame f,
                      std::function<void(const telemetry::GaNavigation&)> onNavigation) {
            pages.push_back(page);
            frame = f;
            navigate = std::move(onNavigation);
            open = true;
            return std::make_unique<View>(*this);
        };
    }
    std::vector<std::string> pages;
    telemetry::GaWebViewFrame frame;
    std::function<void(const telemetry::GaNavigation&)> navigate;
    bool open = false;
};

class GaBed {
  public:
    // resources: the resource folder (the user-agent page is looked for there).
    explicit GaBed(std::filesystem::path resources = SCRATCH_RESOURCE_DIR)
        : fixture({.contentWidth = 569, .contentHeight = 320, .drawEveryFrame = false}, std::move(resources)),
          logger([this](const std::string& line) { lines.push_back(line); }) {
        auto transport = std::make_unique<engine::FakeTransport>();
        fake = transport.get();
        http = std::make_unique<engine::HttpClient>(fixture.engine().frameSteps(), fixture.engine().log(),
                                                    std::move(transport));
    }

    std::unique_ptr<telemetry::GaClient> make(telemetry::GaDevice device = phone()) {
        return std::make_unique<telemetry::GaClient>(
            telemetry::GaServices{.engine = fixture.engine(),
                                  .http = *http,
                                  .storage = fixture.storage(),
                                  .logger = logger,
                                  .print = [this](const std::string& line) { lines.push_back(line); },
                                  .openWebView = webView.opener(),
                                  .hourOfDay = [this] { return hour; }},
            std::move(device), kCollect);
    }

    // Made and initialised with a test id and the given extra options.
    std::unique_ptr<telemetry::GaClient> ready(nlohmann::json options = nlohmann::json::object(),
                                               telemetry::GaDevice device = phone()) {
        auto c = make(std::move(device));
        nlohmann::json o = {{"testTrackingID", "UA-TEST-1"}, {"isLive", false}, {"clientID", "c1"}};
        if (options.is_object()) o.update(options);
        auto refused = c->init(o);
        if (refused) ADD_FAILURE() << *refused;
        return c;
    }

    // The bodies sent so far, in order.
    std::vector<std::string> bodies() const {
        std::vector<std::string> out;
        for (const auto& r : fake->requests()) out.push_back(r.body);
        return out;
    }
    // How many requests were sent whose body holds the text.
    size_t sentWith(const std::string& text) const {
        const auto all = bodies();
        return static_cast<size_t>(std::count_if(
            all.begin(), all.end(), [&](const std::string& b) { return b.find(text) != std::string::npos; }));
    }
    size_t linesWith(const std::string& text) const {
        return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.find(text) != std::string::npos;
        }));
    }
    void frame() { fixture.frame(); }
    // Moves the clock without running frames.
    void wait(double ms) { fixture.clock().advance(ms); }

    testing_support::EngineFixture fixture;
    std::vector<std::string> lines;
    foundation::Logger logger;
    engine::FakeTransport* fake = nullptr;
    std::unique_ptr<engine::HttpClient> http;
    ScriptedWebView webView;
    int hour = 9;
};

// The value of key in a form body ("" when absent).
inline std::string field(const std::string& body, const std::string& key) {
    const std::string from = "&" + body;
    const size_t at = from.find("&" + key + "=");
    if (at == std::string::npos) return "";
    const size_t start = at + key.size() + 2;
    return from.substr(start, from.find('&', start) - start);
}

}  // namespace telemetry_test
