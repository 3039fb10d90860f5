#include "core/nlp.h"

#include <utility>

namespace vexling {

namespace {

std::shared_ptr<WordSegmenter>& segmenter_slot() {
  static std::shared_ptr<WordSegmenter> slot;
  return slot;
}

}  // namespace

WordSegmenter* word_segmenter() { return segmenter_slot().get(); }

void install_word_segmenter(std::shared_ptr<WordSegmenter> segmenter) {
  segmenter_slot() = std::move(segmenter);
}

}  // namespace vexling
