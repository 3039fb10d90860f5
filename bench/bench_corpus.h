#pragma once
// A fixed, seeded corpus of complaint-like texts shared by the benchmarks, and the analyzer's
// own loop over it.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/emotion_analyzer.h"
#include "data/emotion_dict.h"
#include "util/random.h"
#include "util/utf8.h"

namespace vexling {

inline std::vector<std::string> lexicon_words() {
  std::vector<std::string> words;
  for (const auto& [word, weight] : NEGATIVE_WORDS) words.emplace_back(word);
  for (const auto& [word, weight] : POSITIVE_WORDS) words.emplace_back(word);
  for (const auto& [word, multiplier] : DEGREE_WORDS) words.emplace_back(word);
  for (std::string_view word : NEGATION_WORDS) words.emplace_back(word);
  std::sort(words.begin(), words.end());  // hash order must not change the corpus
  return words;
}

// Texts of min_length..max_length characters: about a third lexicon words, the rest everyday
// characters, punctuation and spaces.
inline std::vector<std::string> corpus(std::size_t min_length, std::size_t max_length) {
  static const std::vector<std::string> words = lexicon_words();
  const std::u32string filler = utf8::decode(
      "今天我们的老板又让大家开会说项目要上线结果到晚上十点还在公司地铁很挤饭也没吃，。！？ ");
  SeededRandom rng(7);
  std::vector<std::string> texts(4096);
  for (std::string& text : texts) {
    const std::size_t length = min_length + rng.below(max_length - min_length + 1);
    for (std::size_t n = 0; n < length;) {
      if (rng.below(3) == 0) {
        const std::string& word = rng.pick(words);
        text += word;
        n += utf8::length(word);
      } else {
        utf8::append(text, rng.pick(filler));
        ++n;
      }
    }
  }
  return texts;
}

inline const std::vector<std::string>& short_texts() {
  static const std::vector<std::string> texts = corpus(18, 22);
  return texts;
}

inline void run_analyze(benchmark::State& state, const std::vector<std::string>& texts) {
  EmotionAnalyzer analyzer;
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(analyzer.analyze(texts[i]));
    i = (i + 1) % texts.size();
  }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace vexling
