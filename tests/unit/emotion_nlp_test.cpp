#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/emotion_analyzer.h"
#include "core/nlp.h"
#include "util/utf8.h"

namespace vexling {
namespace {

// No lexicon word: only the sentiment fallback can make it count.
constexpr std::string_view UNSCORED = "今天吃什么";

struct FakeClassifier final : SentimentClassifier {
  std::vector<SentimentResult> results;
  bool fail = false;
  std::vector<std::string>* seen = nullptr;

  std::vector<SentimentResult> classify(std::string_view text) override {
    if (seen != nullptr) seen->emplace_back(text);
    if (fail) throw std::runtime_error("model crashed");
    return results;
  }
};

class SentimentFallback : public ::testing::Test {
 protected:
  void TearDown() override { install_sentiment_loader({}); }

  // Installs a loader that only knows model_index and records every model it was asked for.
  void install(std::vector<SentimentResult> results, std::size_t model_index = 0,
               bool fail = false) {
    install_sentiment_loader([this, results, model_index, fail](
                                 std::string_view model) -> std::unique_ptr<SentimentClassifier> {
      requested.emplace_back(model);
      if (model != SENTIMENT_MODELS[model_index]) throw std::runtime_error("no such model");
      auto classifier = std::make_unique<FakeClassifier>();
      classifier->results = results;
      classifier->fail = fail;
      classifier->seen = &classified;
      return classifier;
    });
  }

  // The grudge after one unscored text from 40: 22.5 when judged negative, else 20.
  static bool judged_negative(std::string_view text = UNSCORED) {
    EmotionAnalyzer analyzer;
    analyzer.set_grudge(40);
    const double grudge = analyzer.analyze(text);
    EXPECT_TRUE(grudge == 22.5 || grudge == 20.0) << grudge;
    return grudge == 22.5;
  }

  std::vector<std::string> requested;
  std::vector<std::string> classified;
};

TEST_F(SentimentFallback, LabelRulesDecideWhetherAnUnscoredTextIsNegative) {
  struct Case {
    std::optional<std::string> label;
    std::optional<double> score;
    bool negative;
  };
  const Case cases[] = {
      {"NEGATIVE", 0.9, true},   {"negative", 0.61, true}, {"neg", 0.7, true},
      {"Label_NEG", 0.7, true},  {"NEGATIVE", 0.6, false}, {"NEGATIVE", 0.2, false},
      {"NEGATIVE", {}, false},   {"1", 0.95, true},        {"1", 0.6, false},
      {"POSITIVE", 0.99, false}, {"pos", 0.99, false},     {"0", 0.99, false},
      {"neutral", 0.99, false},  {{}, 0.99, false},        {"", 0.99, false},
  };
  for (const Case& c : cases) {
    install({{c.label, c.score}});
    EXPECT_EQ(judged_negative(), c.negative)
        << c.label.value_or("<none>") << " " << c.score.value_or(-1);
  }
}

TEST_F(SentimentFallback, FailuresCountAsNotNegative) {
  install({}, 0, /*fail=*/true);
  EXPECT_FALSE(judged_negative());
  EXPECT_EQ(classified.size(), 1u);
  install({});  // no results at all
  EXPECT_FALSE(judged_negative());
  install_sentiment_loader({});  // no loader installed
  EXPECT_FALSE(judged_negative());
  install_sentiment_loader([](std::string_view) { return nullptr; });
  EXPECT_FALSE(judged_negative());
}

TEST_F(SentimentFallback, LoadsOnceAndFallsBackToTheSecondModel) {
  install({{"NEGATIVE", 0.9}}, /*model_index=*/1);
  EXPECT_TRUE(judged_negative());
  EXPECT_TRUE(judged_negative());
  EXPECT_EQ(requested, (std::vector<std::string>{std::string(SENTIMENT_MODELS[0]),
                                                 std::string(SENTIMENT_MODELS[1])}));
  EXPECT_EQ(classified.size(), 2u);

  install({{"NEGATIVE", 0.9}}, 0);
  requested.clear();
  EXPECT_TRUE(judged_negative());
  EXPECT_EQ(requested, std::vector<std::string>{std::string(SENTIMENT_MODELS[0])});
}

TEST_F(SentimentFallback, AFailedLoadIsNeverRetried) {
  install_sentiment_loader([this](std::string_view model) -> std::unique_ptr<SentimentClassifier> {
    requested.emplace_back(model);
    throw std::runtime_error("library missing");
  });
  EXPECT_FALSE(judged_negative());
  EXPECT_FALSE(judged_negative());
  EXPECT_EQ(requested.size(), 2u);  // both models, once
  EXPECT_EQ(_load_nlp(), nullptr);
  EXPECT_EQ(requested.size(), 2u);
}

TEST_F(SentimentFallback, ConsultedOnlyForNonBlankTextsThatScoreNothing) {
  install({{"NEGATIVE", 0.9}});
  EmotionAnalyzer analyzer;
  analyzer.analyze("加班");      // a lexicon word: scored without the model
  analyzer.analyze("开心");      // a positive word scores too
  analyzer.analyze(" \u3000 ");  // blank: nothing happens at all
  EXPECT_TRUE(requested.empty());
  EXPECT_TRUE(classified.empty());
  const double before = analyzer.grudge();
  EXPECT_DOUBLE_EQ(analyzer.analyze(UNSCORED), before / 2 + 5.0 / 2);  // raw 5
  EXPECT_EQ(classified, std::vector<std::string>{std::string(UNSCORED)});
}

TEST_F(SentimentFallback, ClassifiesOnlyTheFirst512Characters) {
  install({{"NEGATIVE", 0.9}});
  std::string text;
  for (int i = 0; i < 300; ++i) text += "😀x";  // 600 characters, 1500 bytes
  EXPECT_TRUE(judged_negative(text));
  ASSERT_EQ(classified.size(), 1u);
  EXPECT_EQ(utf8::length(classified[0]), 512u);
  EXPECT_EQ(classified[0], utf8::substr(text, 0, 512));
  EXPECT_TRUE(_nlp_detect_negative("短"));
  EXPECT_EQ(classified[1], "短");
}

// A segmenter that hands back a fixed cut, whatever the text.
struct FixedCut final : WordSegmenter {
  explicit FixedCut(std::vector<std::string> tokens) : tokens(std::move(tokens)) {}
  std::vector<std::string> cut(std::string_view) override { return tokens; }
  std::vector<TaggedToken> tag(std::string_view) override { return {}; }
  std::vector<std::string> tokens;
};

class SegmenterPath : public ::testing::Test {
 protected:
  void TearDown() override { install_word_segmenter(nullptr); }
};

TEST_F(SegmenterPath, TheSegmenterCutReplacesTheBuiltInScan) {
  struct Case {
    std::vector<std::string> cut;
    double grudge;  // from 0
    std::vector<std::string> keywords;
  };
  const Case cases[] = {
      // The scan would find 加班 in 加班到; the segmenter's token is not a word.
      {{"加班到", "十点", "累死"}, 12.5, {"累死"}},
      // Tokens of any length are looked up, so "amazing" (4) now counts as positive.
      {{"amazing", "崩溃", "绝望", "痛苦", "愤怒"},
       100.0 * 20 / 24 / 2,
       {"崩溃", "绝望", "痛苦", "愤怒"}},
      // Blank tokens and stop words are dropped before the look-back.
      {{"非常", "\u3000", "的", "生气"}, 15.0, {"生气"}},
      {{"好", "生气"}, 10.0, {"生气"}},
      {{"不会", " ", "开心"}, 8.0, {"烦"}},
      {{" 生气"}, 0.0, {"烦"}},  // not trimmed before the look-up
  };
  for (const Case& c : cases) {
    install_word_segmenter(std::make_shared<FixedCut>(c.cut));
    EmotionAnalyzer analyzer;
    EXPECT_DOUBLE_EQ(analyzer.analyze("ignored by the fake"), c.grudge) << c.cut[0];
    EXPECT_EQ(analyzer.get_keywords("ignored by the fake"), c.keywords) << c.cut[0];
  }
}

}  // namespace
}  // namespace vexling
