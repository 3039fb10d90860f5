#include "core/emotion_analyzer.h"

#include <algorithm>

#include "config.h"
#include "core/lexicon.h"
#include "core/nlp.h"
#include "util/utf8.h"

namespace vexling {

namespace {

constexpr std::size_t LONGEST_CANDIDATE = 6;
constexpr std::size_t CLASSIFIER_INPUT_LIMIT = 512;
constexpr double NEGATIVE_SCORE_THRESHOLD = 0.6;
// Raw grudge of a text with no lexicon word that the classifier still finds negative.
constexpr double CLASSIFIER_NEGATIVE_RAW = 5.0;
constexpr double NEGATED_NEGATIVE_SHARE = 0.5;
constexpr double NEGATED_POSITIVE_SHARE = 0.8;
// The one keyword of a non-blank text without a negative lexicon word.
constexpr std::string_view NO_KEYWORD = "烦";

double clamp_grudge(double value) { return std::clamp(value, 0.0, 100.0); }

// ASCII only: the locale (which the GUI toolkit may change) must not alter labels.
std::string upper_case(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

bool is_negative_label(const SentimentResult& result) {
  const std::string label = upper_case(result.label.value_or(""));
  const bool confident = result.score.value_or(0.0) > NEGATIVE_SCORE_THRESHOLD;
  // "NEGATIVE" contains "NEG", so one test covers both spellings.
  if (label.find("NEG") != std::string::npos) return confident;
  // Every other label ("POSITIVE", "POS", "0", anything else) is not negative.
  return label == "1" && confident;
}

}  // namespace

void EmotionAnalyzer::set_grudge(double value) {
  _grudge.store(clamp_grudge(value), std::memory_order_relaxed);
}

int EmotionAnalyzer::get_level() const { return level_for_grudge(grudge()); }

template <class Visit>
void EmotionAnalyzer::_tokenize(std::string_view text, Visit&& visit) const {
  const Lexicon& words = lexicon();
  if (WordSegmenter* segmenter = word_segmenter()) {
    for (const std::string& token : segmenter->cut(text)) {
      if (utf8::is_blank(token)) continue;
      const LexiconEntry* entry = words.find(utf8::decode(token));
      if (entry == nullptr || !entry->stop) visit(entry);
    }
    return;
  }
  const std::u32string cps = utf8::decode(text);
  const std::u32string_view all(cps);
  for (std::size_t pos = 0; pos < all.size();) {
    const std::u32string_view rest = all.substr(pos);
    const LexiconMatch match = words.longest_match(rest, LONGEST_CANDIDATE);
    pos += match.length;
    // No lexicon word is white space, so only a token outside the tables can be blank.
    if (match.entry != nullptr ? match.entry->stop : utf8::is_space(rest.front())) continue;
    visit(match.entry);
  }
}

double EmotionAnalyzer::analyze(std::string_view text) {
  const double updated = _score(text, nullptr);
  _grudge.store(updated, std::memory_order_relaxed);
  return updated;
}

double EmotionAnalyzer::analyze(std::string_view text, std::vector<std::string>& keywords) {
  keywords.clear();
  const double updated = _score(text, &keywords);
  _grudge.store(updated, std::memory_order_relaxed);
  return updated;
}

double EmotionAnalyzer::score(std::string_view text) const { return _score(text, nullptr); }

double EmotionAnalyzer::_score(std::string_view text, std::vector<std::string>* keywords) const {
  if (utf8::is_blank(text)) return grudge();
  double negative = 0.0;
  double positive = 0.0;
  // The two tokens before the current one, farther first (nullptr: none, or no word).
  const LexiconEntry* back2 = nullptr;
  const LexiconEntry* back1 = nullptr;
  _tokenize(text, [&](const LexiconEntry* token) {
    if (keywords != nullptr && token != nullptr && token->negative_weight > 0) {
      keywords->emplace_back(token->word);
    }
    if (token != nullptr && (token->negative_weight > 0 || token->positive_weight > 0)) {
      double multiplier = 1.0;
      bool negated = false;
      // Farther place first, so that the nearer degree word decides.
      for (const LexiconEntry* previous : {back2, back1}) {
        if (previous == nullptr) continue;
        if (previous->degree > 0.0) multiplier = previous->degree;
        if (previous->negation) negated = true;
      }
      if (token->negative_weight > 0) {
        const double weight = token->negative_weight * multiplier;
        if (negated) {
          positive += weight * NEGATED_NEGATIVE_SHARE;
        } else {
          negative += weight;
        }
      } else {
        const double weight = token->positive_weight * multiplier;
        if (negated) {
          negative += weight * NEGATED_POSITIVE_SHARE;
        } else {
          positive += weight;
        }
      }
    }
    back2 = back1;
    back1 = token;
  });
  if (keywords != nullptr && keywords->empty()) keywords->emplace_back(NO_KEYWORD);
  const double total = negative + positive;
  double raw = 0.0;
  if (total == 0.0) {
    raw = _nlp_detect_negative(text) ? CLASSIFIER_NEGATIVE_RAW : 0.0;
  } else {
    raw = negative / total * std::min(total * 5.0, 100.0);
  }
  return clamp_grudge(grudge() * _decay + raw * _boost);
}

std::vector<std::string> EmotionAnalyzer::get_keywords(std::string_view text) const {
  if (utf8::is_blank(text)) return {};
  std::vector<std::string> keywords;
  _tokenize(text, [&](const LexiconEntry* token) {
    if (token != nullptr && token->negative_weight > 0) keywords.emplace_back(token->word);
  });
  if (keywords.empty()) keywords.emplace_back(NO_KEYWORD);
  return keywords;
}

bool _nlp_detect_negative(std::string_view text) {
  try {
    SentimentClassifier* classifier = _load_nlp();
    if (classifier == nullptr) return false;
    const std::vector<SentimentResult> results =
        classifier->classify(utf8::substr(text, 0, CLASSIFIER_INPUT_LIMIT));
    return !results.empty() && is_negative_label(results.front());
  } catch (...) {
    return false;
  }
}

}  // namespace vexling
