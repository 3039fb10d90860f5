#pragma once
// Scores complaint text into the running grudge (0..100) and its level and keywords.

#include <string>
#include <string_view>
#include <vector>

namespace vexling {

class EmotionAnalyzer {
 public:
  EmotionAnalyzer() = default;

  double grudge() const { return _grudge; }
  // Stores the value clamped to 0..100.
  void set_grudge(double value);

  // Scores the text, updates the grudge and returns it; a blank text changes nothing.
  double analyze(std::string_view text);
  // 0, 10, ..., 100 for the current grudge.
  int get_level() const;
  // Negative lexicon words in text order (duplicates kept); {"烦"} when there is none;
  // empty for a blank text. Does not touch the grudge.
  std::vector<std::string> get_keywords(std::string_view text) const;
  void reset() { _grudge = 0.0; }

 private:
  double _grudge = 0.0;
  double _decay = 0.5;
  double _boost = 0.5;
};

}  // namespace vexling
