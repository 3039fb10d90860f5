#pragma once
// The fixed Chinese lexicon that complaint texts are scored against. Keys are compared exactly
// and case-sensitively. The tables are built once at program start and never change; read them
// from functions, not from other files' static initialisers.

#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace vexling {

// Word to weight (2..5); weight 5 marks the strongest complaints.
extern const std::unordered_map<std::string_view, int> NEGATIVE_WORDS;
// Word to weight (2..5). No word is in both NEGATIVE_WORDS and POSITIVE_WORDS.
extern const std::unordered_map<std::string_view, int> POSITIVE_WORDS;
// Words that flip the weight of a following negative or positive word.
extern const std::unordered_set<std::string_view> NEGATION_WORDS;
// Word to the multiplier (0.5..2.0) it applies to a following weighted word.
extern const std::unordered_map<std::string_view, double> DEGREE_WORDS;
// Dropped before scoring, even when also listed in another table ("好", "不", "不是", "没有").
extern const std::unordered_set<std::string_view> STOPWORDS;

}  // namespace vexling
