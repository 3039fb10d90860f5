#pragma once
// The pet's answers: comfort lines by family and by grudge rise, keyword responses,
// first-complaint greetings and crisis lines (core/comfort_rules picks among them).

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vexling {

using TextList = std::span<const std::string_view>;

struct ComfortCategory {
  std::string_view name;  // "empathy", "frustration", "overwork" or "encourage"
  TextList lines;
};
extern const std::array<ComfortCategory, 4> COMFORT_LINES;

struct KeywordResponse {
  std::string_view key;
  std::array<std::string_view, 3> lines;
};
// In lookup order: of two keys that both fit a keyword, the earlier wins.
extern const std::array<KeywordResponse, 15> KEYWORD_RESPONSES;

extern const std::array<std::string_view, 3> FIRST_COMPLAINT_GREETINGS;
extern const std::array<std::string_view, 10> CRISIS_LINES;
// Keyword families, looked for in the keywords joined without separator.
extern const std::array<std::string_view, 14> OVERWORK_WORDS;
extern const std::array<std::string_view, 15> FRUSTRATION_WORDS;

// The lines of one COMFORT_LINES category; empty for an unknown name.
TextList comfort_lines(std::string_view category);

}  // namespace vexling
