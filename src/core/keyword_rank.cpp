/*
 * Counts and ranks keywords, and splits a stored comma-joined list back into words.
 */
#include "core/keyword_rank.h"

#include <algorithm>
#include <utility>

namespace vexling {

std::vector<std::string> most_frequent(const std::vector<std::string>& words, std::size_t n) {
  // Distinct words in order of first occurrence with their counts.
  std::vector<std::pair<std::string, std::size_t>> counts;
  for (const std::string& w : words) {
    // A linear search keeps counts in first-occurrence order, which the tie rule relies on; the
    // cost grows with words times distinct words.
    auto it =
        std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == w; });
    if (it == counts.end()) {
      counts.emplace_back(w, 1);
    } else {
      ++it->second;
    }
  }
  // Stability keeps ties in that order: b, a, a, c gives a, b, c.
  std::stable_sort(counts.begin(), counts.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  std::vector<std::string> top;
  for (std::size_t i = 0; i < counts.size() && i < n; ++i) top.push_back(counts[i].first);
  return top;
}

std::vector<std::string> split_keywords(std::string_view joined) {
  std::vector<std::string> words;
  while (!joined.empty()) {
    const std::size_t comma = joined.find(',');
    // Empty pieces are skipped, so "a,,b," gives a and b.
    if (const std::string_view word = joined.substr(0, comma); !word.empty()) {
      words.emplace_back(word);
    }
    if (comma == std::string_view::npos) break;
    joined.remove_prefix(comma + 1);
  }
  return words;
}

}  // namespace vexling
