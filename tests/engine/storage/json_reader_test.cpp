// The one JSON reader: depth is limited before anything is built, a document at the limit can
// be dumped and copied (both recurse), and no input, however mangled, throws or crashes it.
#include "engine/storage/json_reader.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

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
    std::vector<std::string> corpus;
    for (const auto& entry : std::filesystem::directory_iterator(SCRATCH_TEST_DATA "/fuzz/json")) {
        std::ifstream in(entry.path(), std::ios::binary);
        corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_GE(corpus.size(), 5u);
    std::mt19937 rng(20261227);
    std::string alphabet = "[]{}\":,\\ 0123456789.eE+-truefalsnu\x80\xff";
    alphabet.push_back('\0');
    auto pick = [&](size_t n) { return static_cast<size_t>(rng() % std::max<size_t>(1, n)); };
    int accepted = 0;
    constexpr int kRounds = 5000;
    for (int round = 0; round < kRounds; ++round) {
        std::string text = corpus[pick(corpus.size())];
        for (int edits = 1 + static_cast<int>(pick(8)); edits > 0; --edits) {
            const size_t at = pick(text.size() + 1);
            switch (pick(5)) {
                case 0:  // overwrite a byte
                    if (!text.empty()) text[std::min(at, text.size() - 1)] = alphabet[pick(alphabet.size())];
                    break;
                case 1:  // insert a byte
                    text.insert(text.begin() + static_cast<std::ptrdiff_t>(at),
                                alphabet[pick(alphabet.size())]);
                    break;
                case 2:  // drop a run
                    text.erase(at, pick(16));
                    break;
                case 3:  // splice in a piece of another document
                {
                    const std::string& other = corpus[pick(corpus.size())];
                    const size_t from = pick(other.size());
                    text.insert(at, other.substr(from, pick(64)));
                    break;
                }
                default:  // wrap in deep brackets
                    text.insert(at, std::string(pick(2 * kMaxJsonDepth), '['));
                    break;
            }
        }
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
