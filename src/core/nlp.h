#pragma once
// Optional language services. No backend ships with this build: each is absent unless a
// program installs one at start, and every caller works fully without it.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexling {

struct TaggedToken {
  std::string word;
  std::string tag;  // part of speech, e.g. "n", "v"
};

// A Chinese word segmenter with part-of-speech tags.
class WordSegmenter {
 public:
  virtual ~WordSegmenter() = default;
  // Precise-mode cut of the whole text, punctuation and spaces included as tokens.
  virtual std::vector<std::string> cut(std::string_view text) = 0;
  // Tagged cut of the whole text. May throw; callers treat that as "no tags".
  virtual std::vector<TaggedToken> tag(std::string_view text) = 0;
};

// The installed segmenter, or nullptr.
WordSegmenter* word_segmenter();
// Installs (or, with nullptr, removes) the process-wide segmenter.
void install_word_segmenter(std::shared_ptr<WordSegmenter> segmenter);

// A text-generation service for share texts and summaries. generate may throw.
class TextGenerationClient {
 public:
  virtual ~TextGenerationClient() = default;
  virtual std::string generate(const std::string& prompt) = 0;
};

// One result of a sentiment classifier; either part may be missing.
struct SentimentResult {
  std::optional<std::string> label;
  std::optional<double> score;
};

// A "sentiment-analysis" text classifier that returns only the top label.
class SentimentClassifier {
 public:
  virtual ~SentimentClassifier() = default;
  // Results best first. May throw.
  virtual std::vector<SentimentResult> classify(std::string_view text) = 0;
};

// Builds the classifier of one model identifier; returns nullptr or throws when it cannot.
using SentimentModelLoader =
    std::function<std::unique_ptr<SentimentClassifier>(std::string_view model_id)>;

// Tried in order: a RoBERTa-base model for two-class Chinese sentiment, then a multilingual
// cased DistilBERT student sentiment model.
inline constexpr std::array<std::string_view, 2> SENTIMENT_MODELS{
    "uer/roberta-base-finetuned-jd-binary-chinese",
    "lxyuan/distilbert-base-multilingual-cased-sentiments-student",
};

// Installs (or, with an empty function, removes) the process-wide loader and forgets any
// earlier load attempt, so that the next _load_nlp starts again.
void install_sentiment_loader(SentimentModelLoader loader);

// The classifier, or nullptr. The first call tries SENTIMENT_MODELS in order; whatever it
// yields is kept for the rest of the process, so a failed load is never retried.
SentimentClassifier* _load_nlp();

}  // namespace vexling
