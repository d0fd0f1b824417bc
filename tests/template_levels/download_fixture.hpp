// What the downloader and the package handler tests share: a headless engine on a resource
// folder of the test's own, the scripted HTTP transport, a logger that keeps every line (at
// DUMP level) and a downloader.
#pragma once

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/net/http_client.hpp"
#include "engine/platform/headless/fake_transport.hpp"
#include "foundation/log/logger.hpp"
#include "support/engine_fixture.hpp"
#include "template_levels/downloader.hpp"

namespace testing_support {

inline void putFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class DownloadFixture : public ::testing::Test {
  protected:
    DownloadFixture() {
        logger.setGlobalLogLevel(foundation::Logger::DUMP);
        auto transport = std::make_unique<engine::FakeTransport>();
        fake = transport.get();
        http = std::make_unique<engine::HttpClient>(fx.engine().frameSteps(), fx.engine().log(),
                                                    std::move(transport));
        downloader =
            std::make_unique<tmpl::Downloader>(*http, fx.engine().completions(), fx.storage(), logger);
    }

    std::filesystem::path docs() const { return fx.dataDir() / "documents"; }
    std::filesystem::path support() const { return fx.dataDir() / "application-support"; }
    std::filesystem::path temp() const { return fx.dataDir() / "temporary"; }

    // Runs frames (the clock still) until pred holds or five real seconds pass: unpacking
    // runs on a thread and answers at a frame after it ends.
    template <class Pred>
    bool frameUntil(Pred pred) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!pred() && std::chrono::steady_clock::now() < end) {
            fx.frame();
            if (!pred()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return pred();
    }

    // Logged lines that contain every one of the texts.
    int lines(const std::string& a, const std::string& b = "") const {
        int n = 0;
        for (const auto& l : logged) n += l.find(a) != std::string::npos && l.find(b) != std::string::npos;
        return n;
    }

    TempDir resources;  // before the engine, which is made on it
    EngineFixture fx{{.contentWidth = 480, .contentHeight = 320, .drawEveryFrame = false}, resources.path()};
    std::vector<std::string> logged;
    foundation::Logger logger{[this](const std::string& text) { logged.push_back(text); }};
    engine::FakeTransport* fake = nullptr;
    std::unique_ptr<engine::HttpClient> http;
    std::unique_ptr<tmpl::Downloader> downloader;
};

}  // namespace testing_support
