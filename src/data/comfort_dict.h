#pragma once
// The pet's answers: comfort lines by family and by grudge rise, keyword responses,
// first-complaint greetings and crisis lines, and the rules that pick among them.

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/crisis_detector.h"
#include "util/random.h"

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

// The entry of the first keyword that fits a key (one inside the other), or nullptr.
const KeywordResponse* find_keyword_response(const std::vector<std::string>& keywords);
// One line of that entry, or the empty string.
std::string get_keyword_response(const std::vector<std::string>& keywords, Random& rng);

std::string get_first_complaint_greeting(Random& rng);

struct ComfortPool {
  // "crisis", "keyword:<key>", "overwork", "frustration", "empathy+encourage",
  // "empathy+frustration" or "empathy".
  std::string name;
  std::vector<std::string_view> lines;  // the pick is uniform over all of them
};
// The pool get_comfort_text picks from; rise is the new grudge minus the old one.
ComfortPool comfort_pool(double rise, const std::vector<std::string>& keywords = {},
                         bool crisis = false);
std::string get_comfort_text(Random& rng, double rise,
                             const std::vector<std::string>& keywords = {}, bool crisis = false);

// A crisis answer never goes without the national help line: the picked crisis line, a line
// break, and HELP_LINE_AFTER_NUMBER when the line already carries a phone number, else
// HELP_LINE_AFTER_CRISIS_LINE.
std::string with_help_line(std::string_view crisis_line);

}  // namespace vexling
