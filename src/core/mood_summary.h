#pragma once
// Today's figures from the mood journal.

#include <string>
#include <vector>

namespace vexling {

struct MoodSummary {
  int count = 0;            // today's records of both kinds; 0 without a complaint record
  double avg_grudge = 0.0;  // rounded to one decimal
  double max_grudge = 0.0;
  bool has_grudges = false;           // false: both figures are the integer 0 (printed "0")
  std::string trend = "neutral";      // "escalating", "cooling", "stable" or "neutral"
  std::vector<std::string> keywords;  // up to 5, most frequent first
};

// A figure as the dialogs and the card print it: "0" without complaints, else "45.2".
std::string format_grudge_figure(const MoodSummary& summary, double value);

}  // namespace vexling
