// The older level loader: it asks where the package lies, reads the level list there once and
// keeps it, tries a failed read again, and gives nothing for what it cannot read.
#include "template_levels/levels_for_packages.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/engine_fixture.hpp"

namespace tmpl {
namespace {

using nlohmann::json;

class LevelsForPackagesTest : public ::testing::Test {
  protected:
    LevelsForPackagesTest() { logger.setGlobalLogLevel(foundation::Logger::DUMP); }

    // The callback turns a package id into a folder and counts each question in asked, which is
    // how the tests tell a kept list from one that is read again. It captures this, so a loader
    // must not outlive the fixture.
    LevelsForPackages loader() {
        return LevelsForPackages(
            fx.storage(), logger, [this](const std::string& id) -> std::optional<FileLocation> {
                ++asked[id];
                if (id == "cars" || id == "empty")
                    return FileLocation{"assets/packages/" + id, engine::BaseDir::Resource};
                if (id == "late") return FileLocation{"late", engine::BaseDir::Documents};
                // This path leads out of the documents folder. The loader has to answer as it does
                // for a list that is not there.
                if (id == "climber") return FileLocation{"../outside", engine::BaseDir::Documents};
                return std::nullopt;
            });
    }
    int lines(const std::string& text) const {
        int n = 0;
        for (const auto& l : logged) n += l.find(text) != std::string::npos;
        return n;
    }

    testing_support::EngineFixture fx{{.drawEveryFrame = false},
                                      std::filesystem::path(SCRATCH_TEST_DATA) / "template/levels"};
    std::vector<std::string> logged;
    foundation::Logger logger{[this](const std::string& text) { logged.push_back(text); }};
    std::map<std::string, int> asked;
};

TEST_F(LevelsForPackagesTest, ReadsAPackagesListOnceAndKeepsIt) {
    auto l = loader();
    const auto levels = l.getLevels("cars");
    ASSERT_TRUE(levels);
    ASSERT_EQ(levels->size(), 2u);
    EXPECT_EQ((*levels)[1]["image"], "taxi.png");
    // The second call goes to the same loader and is answered from memory, so the callback is not
    // asked again.
    EXPECT_EQ(l.getLevels("cars"), levels);
    EXPECT_EQ(asked["cars"], 1) << "a decoded list is kept";
}

TEST_F(LevelsForPackagesTest, WhatCannotBeReadGivesNothingAndIsTriedAgain) {
    auto l = loader();
    struct Case {
        const char* id;
        const char* line;
    };
    const Case cases[] = {
        {"unknown", "No location for the levels of package unknown"},
        {"late", "No level list for package late"},  // the download has not come yet
        {"climber", "No level list for package climber"},
        {"empty", ""},  // a list without levels
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(l.getLevels(c.id)) << c.id;
        if (*c.line) {
            // The count is taken inside the loop, before the repeated call for late below can log
            // the same line again.
            EXPECT_EQ(lines(c.line), 1) << c.id;
        }
    }
    EXPECT_FALSE(l.getLevels("late"));
    EXPECT_EQ(asked["late"], 2) << "a failed read is tried again";
    EXPECT_FALSE(l.getLevels("empty"));
    EXPECT_EQ(asked["empty"], 1) << "a list that decoded is kept, levels or not";

    // The folder name matches the location the callback gives for late.
    const auto folder = fx.dataDir() / "documents" / "late";
    std::filesystem::create_directories(folder);
    // The stream is a temporary, so the file is closed at the end of this statement and complete
    // before the next read.
    std::ofstream(folder / "levels.json") << R"({"levels": [{"image": "boat.png"}]})";
    // This is the loader that already failed on late, so a failure leaves nothing behind that
    // would block a later read.
    ASSERT_TRUE(l.getLevels("late"));
    EXPECT_EQ(l.getLevels("late")->size(), 1u);
}

}  // namespace
}  // namespace tmpl
