#pragma once
// The pet's answer to one complaint: which text the bubble shows and for how long. Shared by
// the complaint flow and the lab tool, so both give the same answer for the same draws.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "util/random.h"

namespace vexling {

inline constexpr int CRISIS_BUBBLE_MS = 8000;
inline constexpr int FIRST_COMPLAINT_BUBBLE_MS = 6000;
inline constexpr int COMFORT_BUBBLE_MS = 5000;
// A rise of at least this much earns a comfort line.
inline constexpr double COMFORT_RISE = 5.0;

struct BubbleAnswer {
  std::string text;
  int duration_ms = 0;
  bool crisis = false;  // a crisis answer: its bubble opens the help lines when clicked
};

// By the first rule that holds: a crisis gets a crisis line with the help line under it; the
// day's first entry the greeting (with a keyword response or, for a rise of COMFORT_RISE, a
// comfort line under it); a rise of COMFORT_RISE a comfort line; anything else no bubble.
std::optional<BubbleAnswer> choose_answer(Random& rng, bool is_crisis, bool first_of_day,
                                          double grudge_delta,
                                          const std::vector<std::string>& keywords);

}  // namespace vexling
