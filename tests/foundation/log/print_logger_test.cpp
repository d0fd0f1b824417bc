/*
 * Checks how PrintLogger turns JSON values into printed lines and passes alerts on. The logger
 * works through injected callbacks: one takes a printed line, one an alert's title and text, one
 * names a table. The fixture stores lines and alerts in vectors and hands out short table names by
 * address, so nested output can be compared line by line. The last test leaves the callbacks out
 * and reads standard output instead.
 */
#include "foundation/log/print_logger.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace foundation {
namespace {

using nlohmann::json;
using Lines = std::vector<std::string>;

class PrintLoggerTest : public ::testing::Test {
  protected:
    Lines printed;
    std::vector<std::pair<std::string, std::string>> alerts;
    // Tables are named T1, T2 ... in the order they are first shown.
    std::map<const json*, std::string> names;
    PrintLogger logger{[this](const std::string& text) { printed.push_back(text); },
                       [this](std::string title, std::string text) { alerts.emplace_back(title, text); },
                       [this](const json& table) {
                           // try_emplace inserts before the size is read, so the first table gets
                           // T1, not T0. A table at a known address keeps the name it has.
                           auto [it, added] = names.try_emplace(&table, "");
                           if (added) it->second = "T" + std::to_string(names.size());
                           return it->second;
                       }};
};

TEST_F(PrintLoggerTest, ValuesThatAreNotTablesPrintIndentedThenAnEmptyLine) {
    const std::vector<std::pair<json, std::string>> cases = {
        {"hello", "  hello"}, {5, "  5"}, {0.25, "  0.25"}, {true, "  true"}, {json(), "  nil"}};
    for (const auto& [value, line] : cases) {
        SCOPED_TRACE(value.dump());
        printed.clear();
        logger.log(value);
        EXPECT_EQ(printed, (Lines{line, ""}));
    }
}

TEST_F(PrintLoggerTest, NestedPrintOfATable) {
    // Keys print in sorted order, so list is walked before sub and takes T2. That leaves T3 for
    // sub, the name shown on deep's opening line. Array elements count from 1.
    const json table = {{"a", 1}, {"s", "x y"}, {"sub", {{"k", true}, {"deep", {{"z", 2}}}}}, {"list", {7}}};
    logger.log(table);
    // A table field's opening line shows the identity of the table being walked, as the original did.
    EXPECT_EQ(printed, (Lines{
                           "T1 {",
                           "  [a] => 1",
                           "  [list] => T1 {",
                           "              [1] => 7",
                           "            }",
                           "  [s] => \"x y\"",
                           "  [sub] => T1 {",
                           "             [deep] => T3 {",
                           "                         [z] => 2",
                           "                       }",
                           "             [k] => true",
                           "           }",
                           "}",
                           "",
                       }));
}

TEST_F(PrintLoggerTest, ATableSeenAgainInOnePrintIsStarred) {
    // With one name for both tables, the inner one counts as seen although its address differs:
    // the name decides, not the address.
    PrintLogger same([this](const std::string& text) { printed.push_back(text); }, {},
                     [](const json&) { return std::string("same"); });
    same.log(json{{"t", {{"k", 1}}}});
    EXPECT_EQ(printed, (Lines{"same {", "  [t] => same {", "           *same", "         }", "}", ""}));
}

TEST_F(PrintLoggerTest, EmptyTable) {
    logger.log(json::array());
    EXPECT_EQ(printed, (Lines{"T1 {", "}", ""}));
}

TEST_F(PrintLoggerTest, AlertIsTitledError) {
    logger.alert("No network");
    EXPECT_EQ(alerts, (std::vector<std::pair<std::string, std::string>>{{"Error", "No network"}}));
    EXPECT_TRUE(printed.empty());
}

TEST(PrintLoggerDefaults, PrintsTablesByAddressToStdout) {
    PrintLogger logger({}, {});
    ::testing::internal::CaptureStdout();
    logger.log(json{{"a", 1}});
    logger.alert("ignored without a hook");
    const std::string out = ::testing::internal::GetCapturedStdout();
    // rfind with start 0 can match only at the front, so this is a starts-with check.
    EXPECT_EQ(out.rfind("table: 0x", 0), 0u) << out;
    EXPECT_NE(out.find(" {\n  [a] => 1\n}\n\n"), std::string::npos) << out;
}

}  // namespace
}  // namespace foundation
