// Seeded mutations of a small corpus of JSON documents for the tests that feed mangled files
// to a reader: the same seed gives the same inputs on every run, so a failure can be replayed.
// The mutator owns its copy of the corpus; an empty corpus gives empty documents.
#pragma once

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace testing_support {

class JsonMutator {
  public:
    JsonMutator(std::vector<std::string> corpus, uint32_t seed);

    // Every file of the folder, whole; empty when the folder is missing.
    static std::vector<std::string> readCorpus(const std::filesystem::path& folder);

    // A document of the corpus with one to eight edits: a byte overwritten or inserted from
    // JSON's punctuation, digits, letters and bytes that are no UTF-8, a run dropped, a piece
    // of another document spliced in, or deep brackets opened.
    std::string next();

  private:
    size_t pick(size_t n);

    std::vector<std::string> m_corpus;
    std::mt19937 m_rng;
    std::string m_alphabet;
};

}  // namespace testing_support
