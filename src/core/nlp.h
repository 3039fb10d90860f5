#pragma once
// Optional language services. No backend ships with this build: each is absent unless a
// program installs one at start, and every caller works fully without it.

#include <memory>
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

}  // namespace vexling
