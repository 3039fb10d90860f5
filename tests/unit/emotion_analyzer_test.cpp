#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/emotion_analyzer.h"
#include "util/random.h"
#include "util/utf8.h"

namespace vexling {
namespace {

// Four weight-5 words: a total weight of 20, so the raw grudge reaches 100.
constexpr std::string_view RAW_100 = "崩溃绝望痛苦愤怒";

struct ScoreCase {
  std::string_view text;
  double start;
  double expected;
};

// Built-in scan, no segmenter, no sentiment model: new = start / 2 + raw / 2.
TEST(EmotionAnalyzer, ScoresTextWithDegreeNegationAndStopWords) {
  const ScoreCase cases[] = {
      {"今天好累", 0, 7.5},               // 今, 天, 好累 (3): raw 15
      {"非常生气", 0, 15.0},              // 1.5 x 4: raw 30
      {"非常 极其 烦", 0, 15.0},          // spaces dropped, the nearer degree word wins
      {"非常\u3000极其\t烦\n", 0, 15.0},  // any Unicode white space
      {"超级烦", 0, 15.0},                // 超级 is a degree word, not 超烦
      {"非常，烦", 0, 11.25},             // punctuation holds one look-back place
      {"非常，，烦", 0, 7.5},             // ... two marks push the degree word out
      {"别开心", 0, 8.0},                 // negated positive: 4 x 0.8 negative, raw 16
      {"别生气", 40, 20.0},               // negated negative goes to the positive side
      {"别太生气", 40, 20.0},             // 太生气 is one word, negated
      {"不会，开心", 0, 8.0},             // a negation word two places back
      {"不会非常开心", 0, 12.0},          // 4 x 1.5 x 0.8 = 4.8, raw 24
      {"不太开心", 0, 8.0},
      {"没开心", 0, 8.0},
      {"没有开心", 40, 20.0},  // 没有 is one token and a stop word
      {"不是开心", 40, 20.0},
      {"不幸福", 40, 20.0},                  // 不 alone is a stop word
      {"好加班", 0, 7.5},                    // 好 is a stop word, never a degree word
      {"好", 40, 20.0},                      // ... nor a positive word
      {"不开心", 0, 7.5},                    // a negative word in its own right, matched whole
      {"累死", 0, 12.5},                     // 5
      {"累死了", 0, 10.0},                   // the longer word (4) wins over 累死 (5)
      {"老板PUA我", 40, 30.0},               // PUA (4): raw 20
      {"老板pua我", 40, 20.0},               // case-sensitive: nothing scored
      {"amazing崩溃绝望痛苦愤怒", 0, 50.0},  // 7 letters: never matched by the scan
      {"崩溃绝望痛苦愤怒开心", 0, 100.0 * 20 / 24 / 2},  // negative share of 24, capped at 100
      // Only past the cap does the negated negative's share (4 x 0.5 positive) tell.
      {"崩溃绝望痛苦愤怒别生气", 0, 100.0 * 20 / 22 / 2},
      {"开心快乐", 60, 30.0},     // only positive words: the grudge halves
      {"今天吃什么", 50, 25.0},   // nothing scored
      {"还不完的房贷", 0, 12.5},  // six-character key
  };
  for (const ScoreCase& c : cases) {
    EmotionAnalyzer analyzer;
    analyzer.set_grudge(c.start);
    EXPECT_DOUBLE_EQ(analyzer.analyze(c.text), c.expected) << c.text;
    EXPECT_DOUBLE_EQ(analyzer.grudge(), c.expected) << c.text;
  }
}

TEST(EmotionAnalyzer, BlankTextLeavesTheGrudgeUnchanged) {
  EmotionAnalyzer analyzer;
  analyzer.set_grudge(40);
  for (std::string_view blank : {"", "  ", "\u3000\u00A0\t\n"}) {
    EXPECT_EQ(analyzer.analyze(blank), 40.0);
    EXPECT_EQ(analyzer.grudge(), 40.0);
  }
}

TEST(EmotionAnalyzer, RepeatedStrongTextsApproachButNeverPass100) {
  EmotionAnalyzer analyzer;
  const double expected[] = {50, 75, 87.5, 93.75};
  for (double value : expected) EXPECT_DOUBLE_EQ(analyzer.analyze(RAW_100), value);
  for (int i = 0; i < 100; ++i) EXPECT_LE(analyzer.analyze(RAW_100), 100.0);
  EXPECT_EQ(analyzer.grudge(), 100.0);
  EXPECT_EQ(analyzer.get_level(), 100);
}

TEST(EmotionAnalyzer, GrudgePropertyClampsAndResetClears) {
  EmotionAnalyzer analyzer;
  EXPECT_EQ(analyzer.grudge(), 0.0);
  analyzer.set_grudge(150);
  EXPECT_EQ(analyzer.grudge(), 100.0);
  analyzer.set_grudge(-3);
  EXPECT_EQ(analyzer.grudge(), 0.0);
  analyzer.set_grudge(42.5);
  EXPECT_EQ(analyzer.grudge(), 42.5);
  analyzer.reset();
  EXPECT_EQ(analyzer.grudge(), 0.0);
}

TEST(EmotionAnalyzer, LevelFollowsHalfToEvenBoundaries) {
  const std::pair<double, int> cases[] = {
      {0, 0},   {5, 0},      {5.001, 10}, {14.99, 10}, {15, 20},   {25, 20},   {25.01, 30},
      {35, 40}, {45, 40},    {45.01, 50}, {55, 60},    {65, 60},   {65.5, 70}, {75, 80},
      {85, 80}, {85.01, 90}, {94.99, 90}, {95, 100},   {100, 100}, {150, 100}, {-3, 0}};
  EmotionAnalyzer analyzer;
  for (auto [grudge, level] : cases) {
    analyzer.set_grudge(grudge);
    EXPECT_EQ(analyzer.get_level(), level) << grudge;
  }
  analyzer.set_grudge(50);
  analyzer.analyze("今天吃什么");  // 25.0: level 20, not 30
  EXPECT_EQ(analyzer.get_level(), 20);
}

TEST(EmotionAnalyzer, KeywordsAreNegativeWordsInTextOrder) {
  const std::pair<std::string_view, std::vector<std::string>> cases[] = {
      {"老板画饼，加班到十点，累死了", {"画饼", "加班", "累死了"}},
      {"开心", {"烦"}},
      {"非常不会", {"烦"}},                  // degree and negation words are no keywords
      {"不会生气，生气", {"生气", "生气"}},  // negated still counts, duplicates kept
      {"好累好累好累", {"好累", "好累", "好累"}},
      {"烦死了！！烦", {"烦死了", "烦"}},
      {"被PUA了", {"被PUA"}},
      {"  ", {}},
      {"", {}},
  };
  EmotionAnalyzer analyzer;
  analyzer.set_grudge(33);
  for (const auto& [text, keywords] : cases) {
    EXPECT_EQ(analyzer.get_keywords(text), keywords) << text;
  }
  EXPECT_EQ(analyzer.grudge(), 33.0);
}

TEST(EmotionAnalyzer, OnePassGivesTheSameGrudgeAndKeywordsAsTheTwoCalls) {
  const std::string_view texts[] = {"老板画饼，加班到十点，累死了",
                                    "开心",
                                    "非常不会",
                                    "不会生气，生气",
                                    "好累好累好累",
                                    "  ",
                                    "",
                                    "被PUA了",
                                    "\xff\xfe累",
                                    "非常开心但是好累"};
  EmotionAnalyzer two_calls;
  EmotionAnalyzer one_pass;
  std::vector<std::string> keywords = {"left over"};
  for (const std::string_view text : texts) {
    const double grudge = two_calls.analyze(text);
    EXPECT_EQ(one_pass.analyze(text, keywords), grudge) << text;
    EXPECT_EQ(keywords, two_calls.get_keywords(text)) << text;
  }
}

TEST(EmotionAnalyzer, InvalidUtf8CountsEachBadByteAsOneCharacter) {
  EmotionAnalyzer analyzer;
  // A stray lead byte before 累死了 and 死 cut short after 累.
  EXPECT_EQ(analyzer.get_keywords("\xE7累死了\xFF"), std::vector<std::string>{"累死了"});
  EXPECT_EQ(analyzer.get_keywords("累\xE6\xAD"), std::vector<std::string>{"累"});
  // One bad byte between the degree word and its word holds one look-back place.
  EXPECT_DOUBLE_EQ(analyzer.analyze("非常\x80烦"), 11.25);
}

TEST(EmotionAnalyzer, ArbitraryBytesNeverBreakTheAnalyzer) {
  // Lexicon fragments, cut-up UTF-8 and raw bytes in random order.
  const std::array<std::string_view, 14> pieces = {"累死了", "非常",   "不会", "开心", "好",
                                                   " ",      "\u3000", "\xE7", "\xBD", "\xF0\x9F",
                                                   "😀",      "PUA",    "，",   "\xFF"};
  SeededRandom rng(20240501);
  EmotionAnalyzer analyzer;
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const std::size_t parts = rng.below(12);
    for (std::size_t i = 0; i < parts; ++i) {
      if (rng.below(3) == 0) {
        text.push_back(static_cast<char>(rng.below(256)));
      } else {
        text += rng.pick(pieces);
      }
    }
    const double grudge = analyzer.analyze(text);
    ASSERT_GE(grudge, 0.0);
    ASSERT_LE(grudge, 100.0);
    EXPECT_EQ(analyzer.get_keywords(text).empty(), utf8::is_blank(text));
  }
}

}  // namespace
}  // namespace vexling
