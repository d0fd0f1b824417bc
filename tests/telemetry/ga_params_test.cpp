// How a hit's parameters go on the wire, and the debug dump of a value.
#include "telemetry/ga_params.hpp"

#include <gtest/gtest.h>

#include "telemetry/ga_debug.hpp"

namespace {

using telemetry::GaParams;

TEST(GaParams, EncodesSentPairsInOrderEachEndingWithAnAmpersand) {
    struct Case {
        GaParams params;
        std::string body;
    };
    const Case cases[] = {
        {{{"t", "event"}, {"ec", "Scratch"}}, "t=event&ec=Scratch&"},
        // Values are escaped, keys are not; UTF-8 byte by byte.
        {{{"el", "a&b=c d/\xC3\xA9"}, {"x y", "1"}}, "el=a%26b%3Dc%20d%2F%C3%A9&x y=1&"},
        // Absent, false and empty values are left out; true is its text.
        {{{"a", nullptr}, {"b", false}, {"c", ""}, {"d", true}}, "d=true&"},
        // Whole numbers without a fraction, others as their shortest text.
        {{{"ev", 3.0}, {"qt", 12}, {"x", 1.5}, {"n", -2}}, "ev=3&qt=12&x=1.5&n=-2&"},
        {GaParams::object(), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(telemetry::encodeGaParams(c.params), c.body) << c.params.dump();
}

TEST(GaParams, MergeReplacesEqualKeysAndIgnoresWhatIsNoTable) {
    GaParams p = {{"t", "event"}, {"cd", "A"}};
    telemetry::mergeGaParams(p, {{"cd", "B"}, {"sc", "start"}});
    telemetry::mergeGaParams(p, "not a table");
    EXPECT_EQ(telemetry::encodeGaParams(p), "t=event&cd=B&sc=start&");
}

TEST(GaDebug, DumpsPlainValuesTablesAndListsUnderTheirLabel) {
    EXPECT_EQ(telemetry::gaDebugText("Payload sent successfully"),
              "GA DEBUG: [string] Value = \"Payload sent successfully\",");
    EXPECT_EQ(telemetry::gaDebugText(GaParams::object(), "Empty"), "GA DEBUG: [table] Empty = {}");
    const GaParams table = {{"tid", "UA-1"}, {"v", 1}, {"on", true}, {"list", {"a", 2}}, {"none", {}}};
    EXPECT_EQ(telemetry::gaDebugText(table, "Default parameters sent with all events"),
              "GA DEBUG: [table] Default parameters sent with all events = {\n"
              "|  tid = \"UA-1\",\n"
              "|  v = 1,\n"
              "|  on = true,\n"
              "|  list = {\n"
              "|  |  [1] = \"a\",\n"
              "|  |  [2] = 2,\n"
              "|  },\n"
              "|  none = nil,\n"
              "},");
}

}  // namespace
