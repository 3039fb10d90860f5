#pragma once
// Scores complaint text into the running grudge (0..100) and its level and keywords.

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

namespace vexling {

struct LexiconEntry;

class EmotionAnalyzer {
 public:
  EmotionAnalyzer() = default;

  double grudge() const { return _grudge.load(std::memory_order_relaxed); }
  // Stores the value clamped to 0..100.
  void set_grudge(double value);

  // Scores the text, updates the grudge and returns it; a blank text changes nothing.
  double analyze(std::string_view text);
  // analyze(text), with get_keywords(text) put into keywords, in one pass over the text.
  double analyze(std::string_view text, std::vector<std::string>& keywords);
  // The grudge analyze(text) would give, without storing it.
  double score(std::string_view text) const;
  // 0, 10, ..., 100 for the current grudge.
  int get_level() const;
  // Negative lexicon words in text order (duplicates kept); {"烦"} when there is none;
  // empty for a blank text. Does not touch the grudge.
  std::vector<std::string> get_keywords(std::string_view text) const;
  void reset() { _grudge.store(0.0, std::memory_order_relaxed); }

 private:
  // Calls visit with each token of the text, blank tokens and stop words left out, as its
  // lexicon entry (nullptr for a token in no table). Defined and used in the .cpp only.
  template <class Visit>
  void _tokenize(std::string_view text, Visit&& visit) const;
  // The score, with the keywords put into keywords when it is given.
  double _score(std::string_view text, std::vector<std::string>* keywords) const;

  // Written on the GUI thread only; atomic because the cloud push reads the level elsewhere.
  std::atomic<double> _grudge{0.0};
  double _decay = 0.5;
  double _boost = 0.5;
};

// True when the optional sentiment classifier labels the text (its first 512 characters)
// negative with a score above 0.6; any failure, or no classifier, counts as not negative.
bool _nlp_detect_negative(std::string_view text);

}  // namespace vexling
