/*
 * Checks which answer a complaint gets, and above all that answers to crisis texts carry a help
 * number while the others do not. It starts with the parts: has_phone_number() recognises a number
 * in a line, and with_help_line() words the added second line accordingly. answer_for() then runs
 * the chain of scoring, crisis detection and seeded choice over many texts and seeds.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/bubble_answer.h"
#include "core/comfort_rules.h"
#include "core/crisis_detector.h"
#include "core/emotion_analyzer.h"
#include "util/phone_number.h"
#include "util/random.h"

namespace vexling {
namespace {

TEST(PhoneNumber, AtLeastFiveDigitsInOneRunOfDigitsAndHyphens) {
  // Digits are added up across hyphens within a run: 1234-5 has 4 + 1 = 5 and passes, while 24
  // alone has two and does not.
  const std::pair<std::string_view, bool> cases[] = {
      {"全国心理援助热线：12356", true},
      {"拨打24小时热线：400-161-9995", true},
      {"求助热线：010-82951332", true},
      {"1234-5", true},
      {"拨打24小时热线", false},  // a count, not a number
      {"1234", false},
      {"12-34-5", true},
      {"-1234", false},       // a hyphen does not start a run
      {"123 45", false},      // the run ends at the space
      {"１２３５６", false},  // full-width digits are not dialled as they stand
      {"你很重要，请别放弃！", false},
      {"", false},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(has_phone_number(text), expected) << text;
}

TEST(HelpLine, SecondLineFollowsWhetherThePickedLineCarriesANumber) {
  EXPECT_EQ(with_help_line("你很重要，请别放弃！"), "你很重要，请别放弃！\n心理援助热线：12356");
  EXPECT_EQ(with_help_line("再等等，好吗？事情会变好的"),
            "再等等，好吗？事情会变好的\n心理援助热线：12356");
  EXPECT_EQ(with_help_line("拨打24小时热线：400-161-9995"),
            "拨打24小时热线：400-161-9995\n也可拨打：12356");
  EXPECT_EQ(with_help_line("求助热线：010-82951332"), "求助热线：010-82951332\n也可拨打：12356");
}

// The answer as the complaint flow gives it, for a text scored by a fresh analyzer.
std::optional<BubbleAnswer> answer_for(std::string_view text, std::uint64_t seed,
                                       bool first_of_day) {
  // A new analyzer for each call keeps earlier texts from influencing the score, and the fixed
  // seed makes a failure repeatable.
  EmotionAnalyzer analyzer;
  const double delta = analyzer.analyze(text);
  SeededRandom rng(seed);
  return choose_answer(rng, detect_crisis(text), first_of_day, delta, analyzer.get_keywords(text));
}

TEST(BubbleAnswer, EveryCrisisAnswerCarriesTheNationalNumberAndNoOtherDoes) {
  const std::string_view crisis_texts[] = {
      "活着太累了",     "我真的坚持不住了", "死亡很安宁", "我想死",     "我要崩溃了", "真的好绝望",
      "我想死，累死了", "累死了，要崩溃了", "我想去死",   "安宁的死亡", "不想活了",   "我是多余的",
  };
  const std::string_view other_texts[] = {
      "累死了", "你去死吧", "气死我了", "困得要死", "饿死了", "老板画饼，加班到十点，累死了",
  };
  std::set<std::string> first_lines;
  for (const std::string_view text : crisis_texts) {
    ASSERT_TRUE(detect_crisis(text)) << text;
    // Twelve texts, sixty seeds and both values of first make 1440 answers, enough draws for the
    // set below to collect every crisis line.
    for (std::uint64_t seed = 1; seed <= 60; ++seed) {
      for (const bool first : {true, false}) {
        const auto answer = answer_for(text, seed, first);
        ASSERT_TRUE(answer) << text;
        EXPECT_EQ(answer->duration_ms, CRISIS_BUBBLE_MS);
        EXPECT_NE(answer->text.find("12356"), std::string::npos) << text << ": " << answer->text;
        // Only the part before the line break is the picked line; the help line after it would
        // never match CRISIS_LINES.
        first_lines.insert(answer->text.substr(0, answer->text.find('\n')));
      }
    }
  }
  // The pick among the crisis lines is unchanged: every one of them still comes up.
  EXPECT_EQ(first_lines, std::set<std::string>(CRISIS_LINES.begin(), CRISIS_LINES.end()));

  for (const std::string_view text : other_texts) {
    ASSERT_FALSE(detect_crisis(text)) << text;
    for (std::uint64_t seed = 1; seed <= 60; ++seed) {
      for (const bool first : {true, false}) {
        const auto answer = answer_for(text, seed, first);
        // An ordinary text may get no answer at all, so the number is looked for only when there
        // is one.
        if (answer) {
          EXPECT_EQ(answer->text.find("12356"), std::string::npos) << answer->text;
        }
      }
    }
  }
}

}  // namespace
}  // namespace vexling
