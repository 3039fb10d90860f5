/*
 * Tries crisis, first entry of the day and grudge rise in that order, and the first match fixes
 * the text and duration.
 */
#include "core/bubble_answer.h"

#include "core/comfort_rules.h"

namespace vexling {

std::optional<BubbleAnswer> choose_answer(Random& rng, bool is_crisis, bool first_of_day,
                                          double grudge_delta,
                                          const std::vector<std::string>& keywords) {
  if (is_crisis) {
    return BubbleAnswer{with_help_line(get_comfort_text(rng, grudge_delta, keywords, true)),
                        CRISIS_BUBBLE_MS, true};
  }
  if (first_of_day) {
    std::string text = get_first_complaint_greeting(rng);
    // A keyword response wins over the comfort line: with a rise of 7 and a non-empty response,
    // the greeting is followed by that response alone.
    if (const std::string response = get_keyword_response(keywords, rng); !response.empty()) {
      text.append("\n").append(response);
    } else if (grudge_delta >= COMFORT_RISE) {
      text.append("\n").append(get_comfort_text(rng, grudge_delta, keywords));
    }
    return BubbleAnswer{std::move(text), FIRST_COMPLAINT_BUBBLE_MS};
  }
  if (grudge_delta >= COMFORT_RISE) {
    return BubbleAnswer{get_comfort_text(rng, grudge_delta, keywords), COMFORT_BUBBLE_MS};
  }
  return std::nullopt;
}

}  // namespace vexling
