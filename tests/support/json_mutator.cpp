// Seeded mutations of a JSON corpus; see json_mutator.hpp.
#include "support/json_mutator.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "engine/storage/json_reader.hpp"

namespace testing_support {

JsonMutator::JsonMutator(std::vector<std::string> corpus, uint32_t seed)
    : m_corpus(std::move(corpus)), m_rng(seed), m_alphabet("[]{}\":,\\ 0123456789.eE+-truefalsnu\x80\xff") {
    // Added separately because a string built from a literal stops at the first null byte.
    m_alphabet.push_back('\0');
    // One empty document stands in for an empty corpus, so next() always has an element to index.
    if (m_corpus.empty()) m_corpus.emplace_back();
}

std::vector<std::string> JsonMutator::readCorpus(const std::filesystem::path& folder) {
    std::vector<std::string> corpus;
    std::error_code ec;
    // An unreadable folder yields an empty corpus, not a throw. The order of entries is
    // unspecified, so the same seed can give other texts where the folder lists differently.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        std::ifstream in(entry.path(), std::ios::binary);
        corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return corpus;
}

// Returns 0 to n - 1, and 0 for n = 0, where the modulo would otherwise divide by zero.
size_t JsonMutator::pick(size_t n) {
    return static_cast<size_t>(m_rng() % std::max<size_t>(1, n));
}

// Each call starts from an unedited corpus document; only the generator's state carries over.
std::string JsonMutator::next() {
    std::string text = m_corpus[pick(m_corpus.size())];
    for (int edits = 1 + static_cast<int>(pick(8)); edits > 0; --edits) {
        // May equal text.size(), which suits inserting and erasing at the end; the overwrite has
        // to clamp it.
        const size_t at = pick(text.size() + 1);
        switch (pick(5)) {
            case 0:  // overwrite a byte
                if (!text.empty()) text[std::min(at, text.size() - 1)] = m_alphabet[pick(m_alphabet.size())];
                break;
            case 1:  // insert a byte
                text.insert(text.begin() + static_cast<std::ptrdiff_t>(at),
                            m_alphabet[pick(m_alphabet.size())]);
                break;
            case 2:  // drop a run
                text.erase(at, pick(16));
                break;
            case 3:  // splice in a piece of another document
            {
                const std::string& other = m_corpus[pick(m_corpus.size())];
                const size_t from = pick(other.size());
                text.insert(at, other.substr(from, pick(64)));
                break;
            }
            default:  // wrap in deep brackets
                // The run is 0 to 2 * kMaxJsonDepth - 1 brackets long and left unclosed, so
                // lengths fall on both sides of the depth constant.
                text.insert(at, std::string(pick(2 * engine::kMaxJsonDepth), '['));
                break;
        }
    }
    return text;
}

}  // namespace testing_support
