/*
 * Holds the segmenter and the sentiment state in function-local statics, built on first use. The
 * getters lend raw pointers that these slots own, so a pointer is sure to be valid only until the
 * next install. Classifier loading waits for the first _load_nlp.
 */
#include "core/nlp.h"

#include <utility>

namespace vexling {

namespace {

std::shared_ptr<WordSegmenter>& segmenter_slot() {
  static std::shared_ptr<WordSegmenter> slot;
  return slot;
}

struct SentimentState {
  SentimentModelLoader loader;
  std::unique_ptr<SentimentClassifier> pipeline;
  bool loaded = false;
};

SentimentState& sentiment_state() {
  static SentimentState state;
  return state;
}

}  // namespace

WordSegmenter* word_segmenter() { return segmenter_slot().get(); }

void install_word_segmenter(std::shared_ptr<WordSegmenter> segmenter) {
  segmenter_slot() = std::move(segmenter);
}

void install_sentiment_loader(SentimentModelLoader loader) {
  // Replacing the whole state also destroys the earlier classifier.
  sentiment_state() = {std::move(loader), nullptr, false};
}

SentimentClassifier* _load_nlp() {
  SentimentState& state = sentiment_state();
  if (state.loaded) return state.pipeline.get();
  // Set before trying, so that a failed load is never retried.
  state.loaded = true;
  if (!state.loader) return nullptr;
  for (std::string_view model : SENTIMENT_MODELS) {
    try {
      state.pipeline = state.loader(model);
    } catch (...) {
      // A throw counts like a null result: the loop goes on to the next model.
      state.pipeline = nullptr;
    }
    if (state.pipeline) break;
  }
  return state.pipeline.get();
}

}  // namespace vexling
