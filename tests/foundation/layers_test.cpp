// The foundation's folders are libraries stacked one on another: a folder may include only the
// folders below it (and nothing of the layers above the foundation), so that each one builds
// and tests on its own. A stray include of the context from a lower folder fails here.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(FoundationLayers, EachFolderIncludesOnlyTheFoldersBelowIt) {
    const std::map<std::string, std::set<std::string>> allowed = {
        {"log", {"log"}},
        {"config", {"log", "config"}},
        {"persistence", {"log", "config", "persistence"}},
        {"audio", {"log", "config", "persistence", "audio"}},
        {"text", {"log", "config", "text"}},
        {"util", {"log", "config", "persistence", "text", "util"}},
        {"startup", {"log", "config", "persistence", "audio", "text", "util", "startup"}},
    };
    const fs::path root = fs::path(SCRATCH_TEST_DATA).parent_path().parent_path() / "src" / "foundation";
    ASSERT_TRUE(fs::is_directory(root)) << root;
    const std::regex include(R"re(#include "([a-z_]+)/(?:([a-z_]+)/)?)re");
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        const std::string folder = entry.path().parent_path().filename().string();
        ASSERT_TRUE(allowed.count(folder)) << "a folder without a place in the stack: " << folder;
        std::ifstream in(entry.path());
        ++files;
        for (std::string line; std::getline(in, line);) {
            std::smatch m;
            if (!std::regex_search(line, m, include)) continue;
            const std::string layer = m[1].str(), part = m[2].str();
            if (layer == "engine") continue;
            EXPECT_EQ(layer, "foundation") << entry.path().filename() << ": " << line;
            if (layer == "foundation") {
                EXPECT_TRUE(allowed.at(folder).count(part)) << entry.path().filename() << ": " << line;
            }
        }
    }
    EXPECT_GT(files, 40);
}

}  // namespace
