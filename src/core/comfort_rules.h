#pragma once
// The rules that pick the pet's answer from the comfort tables: keyword responses, the day's
// first greeting, the comfort pool by keyword family and grudge rise, the crisis answer.

#include <string>
#include <string_view>
#include <vector>

#include "data/comfort_dict.h"
#include "util/random.h"

namespace vexling {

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
