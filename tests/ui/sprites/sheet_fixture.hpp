// A headless engine, a logger that keeps its lines and the sheet handlers, over the shipped
// resource tree or a temporary one the test fills with layouts of its own.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "foundation/log/logger.hpp"
#include "support/engine_fixture.hpp"
#include "ui/sprites/legacy_sheet_handler.hpp"
#include "ui/sprites/sheet_handler.hpp"

namespace sheet_testing {

namespace fs = std::filesystem;

inline const std::string kSettingsLayout = "lib/popups/AppSettingsPopup/app_settings_popup";
inline const std::string kSettingsSheet = kSettingsLayout + ".png";

class SheetRig {
  public:
    explicit SheetRig(fs::path resources = SCRATCH_RESOURCE_DIR)
        : fx({.contentWidth = 480, .contentHeight = 320, .drawEveryFrame = false}, std::move(resources)),
          handler(logger, fx.storage(), fx.engine().display()),
          older(logger, fx.storage(), fx.engine().display()) {}

    engine::DisplayTree& tree() { return fx.engine().display(); }
    // Lines of both logs: the game's logger and the engine's own warnings and errors.
    size_t lineCount() const {
        size_t n = lines.size();
        for (const auto& l : fx.logLines()) n += l.level <= engine::LogLevel::Warning;
        return n;
    }
    size_t stageCount() { return tree().stage().numChildren(); }

    testing_support::EngineFixture fx;
    std::vector<std::string> lines;
    foundation::Logger logger{[this](const std::string& text) { lines.push_back(text); }};
    ui::SheetHandler handler;
    ui::LegacySheetHandler older;
};

// A resource tree of the test's own, with a copy of the shipped settings sheet to cut.
class ScratchResources {
  public:
    ScratchResources() {
        fs::path from = fs::path(SCRATCH_RESOURCE_DIR) / "lib/popups/AppSettingsPopup";
        fs::create_directories(m_dir.path() / "sheets");
        for (const char* name : {"app_settings_popup.png", "app_settings_popup@2x.png"})
            fs::copy_file(from / name, m_dir.path() / "sheets" / name);
    }
    const fs::path& path() const { return m_dir.path(); }
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(m_dir.path() / name) << text;
    }

  private:
    testing_support::TempDir m_dir;
};

}  // namespace sheet_testing
