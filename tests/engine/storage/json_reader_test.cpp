// The one JSON reader: depth is limited before anything is built, a document at the limit can
// be dumped and copied (both recurse), and no input, however mangled, throws or crashes it.
#include "engine/storage/json_reader.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/json_mutator.hpp"

namespace engine {
namespace {

std::string nested(int depth, const char* open = "[", const char* close = "]") {
    std::string text;
    for (int i = 0; i < depth; ++i) text += open;
    for (int i = 0; i < depth; ++i) text += close;
    return text;
}

TEST(JsonReader, DepthIsLimitedAndWhatPassesCanBeDumpedAndCopied) {
    struct Case {
        std::string text;
        bool accepted;
    };
    const Case cases[] = {
        {nested(kMaxJsonDepth), true},
        {nested(kMaxJsonDepth + 1), false},
        {nested(100000), false},
        {nested(100000, "{\"a\":", "}"), false},
        {nested(kMaxJsonDepth / 2, "{\"k\":[", "]}"), true},
        {nested(kMaxJsonDepth / 2 + 1, "{\"k\":[", "]}"), false},
        // Brackets inside strings, escaped quotes included, are text, not nesting.
        {"[\"" + std::string(100000, '[') + "\\\"" + std::string(1000, '{') + "\"]", true},
        // Closing more than was opened deepens nothing; the decoder refuses it.
        {std::string(100000, ']'), false},
    };
    for (const Case& c : cases) {
        std::string error;
        auto value = parseJson(c.text, &error);
        EXPECT_EQ(value.has_value(), c.accepted) << c.text.substr(0, 40) << ": " << error;
        if (!c.accepted) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        nlohmann::json copy = *value;
        EXPECT_EQ(parseJson(copy.dump()), value);
    }
    std::string error;
    EXPECT_FALSE(parseJson(nested(100000), &error));
    EXPECT_EQ(error, "nested deeper than 256 levels");
}

// Mutates a small corpus (tests/data/fuzz/json) for a fixed number of rounds with a fixed
// seed, so that every run tries the same inputs: whatever is accepted must be within the
// depth limit and survive dump, copy and a second decode unchanged.
TEST(JsonReader, MutatedCorpusNeverThrowsAndWhatPassesRoundTrips) {
    std::vector<std::string> corpus =
        testing_support::JsonMutator::readCorpus(SCRATCH_TEST_DATA "/fuzz/json");
    ASSERT_GE(corpus.size(), 5u);
    testing_support::JsonMutator mutator(std::move(corpus), 20261227);
    int accepted = 0;
    constexpr int kRounds = 5000;
    for (int round = 0; round < kRounds; ++round) {
        const std::string text = mutator.next();
        std::string error;
        std::optional<nlohmann::json> value;
        ASSERT_NO_THROW(value = parseJson(text, &error)) << text;
        if (!value) {
            EXPECT_FALSE(error.empty()) << text;
            continue;
        }
        ++accepted;
        ASSERT_LE(jsonNestingDepth(value->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)),
                  kMaxJsonDepth);
        const nlohmann::json copy = *value;
        EXPECT_EQ(parseJson(copy.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)), copy)
            << text;
    }
    // The mutations are mild enough that some inputs still decode, so both paths are walked.
    EXPECT_GT(accepted, kRounds / 20);
}

}  // namespace
}  // namespace engine
