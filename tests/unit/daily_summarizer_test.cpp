/*
 * Checks how a day's complaints become one line of summary and what is left afterwards. The line
 * is a client's answer or, without a usable one, is built from the average grudge and the keywords
 * in the texts. It is stored with the day and the user, and that day's complaints then leave both
 * the database and the journal. Both stores share one settable clock, so moving it changes what
 * they take for today.
 */
#include "core/daily_summarizer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "support/temp_dir.h"

namespace vexling {
namespace {

using ::testing::ElementsAre;

// A text-generation client that answers with a fixed text (or throws) and keeps the prompts.
class ScriptedClient : public TextGenerationClient {
 public:
  explicit ScriptedClient(std::string answer, bool fails = false)
      : _answer(std::move(answer)), _fails(fails) {}
  std::string generate(const std::string& prompt) override {
    // Stored before the throw, so a failing call is recorded too.
    prompts.push_back(prompt);
    if (_fails) throw std::runtime_error("service down");
    return _answer;
  }
  std::vector<std::string> prompts;

 private:
  std::string _answer;
  bool _fails;
};

TEST(MoodPhrase, BoundariesPickTheFirstMatchingRow) {
  // The lower limit belongs to its row, and the average is compared unrounded: 79.9 stays below
  // the 80 row.
  const std::pair<double, const char*> cases[] = {
      {100, "暴怒的一天"},      {80, "暴怒的一天"},       {79.9, "怒气冲冲的一天"},
      {60, "怒气冲冲的一天"},   {59.9, "烦躁不安的一天"}, {40, "烦躁不安的一天"},
      {39.9, "有些不爽的一天"}, {20, "有些不爽的一天"},   {19.9, "还算平静的一天"},
      {0, "还算平静的一天"},
  };
  for (const auto& [avg, phrase] : cases) EXPECT_EQ(mood_phrase(avg), phrase) << avg;
}

TEST(SummaryPrompt, NamesAllTextsListsTwentyAndRoundsTheAverageToEven) {
  // 12.5 lies midway and goes to the even 12, while 13.5 goes to 14; rounding halves up would give
  // 13 here.
  EXPECT_EQ(summary_prompt({"加班", "背锅"}, 12.5),
            "请用一句话总结以下2条吐槽日志的心情状态（平均怨气值12%），要求生动有趣、体现情绪："
            "\n\n- 加班\n- 背锅");
  EXPECT_THAT(summary_prompt({"x"}, 13.5), ::testing::HasSubstr("平均怨气值14%"));
  EXPECT_THAT(summary_prompt({"x"}, 66.6), ::testing::HasSubstr("平均怨气值67%"));

  std::vector<std::string> texts;
  for (int i = 1; i <= 25; ++i) texts.push_back("t" + std::to_string(i));
  const std::string prompt = summary_prompt(texts, 50);
  EXPECT_THAT(prompt, ::testing::StartsWith("请用一句话总结以下25条"));
  EXPECT_THAT(prompt, ::testing::EndsWith("：\n\n- t1\n- t2\n- t3\n- t4\n- t5\n- t6\n- t7\n- t8"
                                          "\n- t9\n- t10\n- t11\n- t12\n- t13\n- t14\n- t15\n- "
                                          "t16\n- t17\n- t18\n- t19\n- t20"));
}

class DailySummarizerTest : public ::testing::Test {
 protected:
  void at(int day, int hour) { clock->set({2024, 5, day, hour, 0, 0, 0}); }
  // One complaint as the controller records it: journal first, then the database.
  void complain(const std::string& text, double grudge) {
    journal.add_record(text, grudge, 10, {"烦"});
    // The stored keyword is 烦 whatever the text says, so 加班 or 背锅 in a rule-based summary must
    // come from the text itself.
    db.update_complaint(id, text, grudge, 10, {"烦"});
  }

  // Members are built in this order and destroyed in reverse: the directory object outlives both
  // stores, the clock exists before they take it, and id needs db.
  testing::TempDataDir data;
  std::shared_ptr<FixedClock> clock =
      std::make_shared<FixedClock>(LocalDateTime{2024, 5, 1, 9, 0, 0, 0});
  UserDB db{"vexling.db", clock, std::make_shared<SeededRandom>(1)};
  MoodHistory journal{"mood_history.json", clock};
  std::string id = db.get_or_create_user();
  DailySummarizer summarizer{db, journal};
};

TEST_F(DailySummarizerTest, RuleBasedTextFromMoodAndTopThreeKeywords) {
  complain("加班又背锅", 50);
  complain("背锅", 60);
  complain("加班烦", 70);
  complain("   ", 0);  // a blank text adds no keyword
  // The average is 180 / 4 = 45, as the blank text's 0 counts too; over three texts it would be 60
  // and read 怒气冲冲的一天. 加班 and 背锅 occur twice each and stand in order of first appearance, before 烦
  // with one.
  EXPECT_EQ(summarizer.summarize_today(id), "烦躁不安的一天，关键词：加班、背锅、烦");
  EXPECT_EQ(db.get_daily_mood(id, {2024, 5, 1}).text("summary"),
            "烦躁不安的一天，关键词：加班、背锅、烦");
  EXPECT_EQ(db.get_user().text("daily_summary"), "烦躁不安的一天，关键词：加班、背锅、烦");
  EXPECT_TRUE(db.get_today_complaints(id).empty());
  EXPECT_TRUE(journal.get_today_records().empty());
}

TEST_F(DailySummarizerTest, TextsWithoutLexiconWordsOrOnlyBlanks) {
  // No lexicon word here, so the analyzer's fallback 烦 becomes the keyword.
  complain("周三见", 10);
  EXPECT_EQ(summarizer.summarize_today(id), "还算平静的一天，关键词：烦");
  at(2, 9);
  complain(" \u3000", 85);
  EXPECT_EQ(summarizer.summarize_today(id), "暴怒的一天");
}

TEST_F(DailySummarizerTest, DayWithoutComplaintsChangesNothing) {
  journal.record_reset();
  // Journal entries alone do not make a day: without complaints in the database, both of them
  // stay.
  journal.add_record("only in the journal", 30, 30, {});
  const Record user = db.get_user();
  EXPECT_EQ(summarizer.summarize_today(id), "");
  EXPECT_EQ(journal.get_today_records().size(), 2u);
  EXPECT_EQ(db.get_user(), user);
  EXPECT_TRUE(db.get_daily_mood(id, {2024, 5, 1}).empty());
}

TEST_F(DailySummarizerTest, ClientAnswerIsTrimmedAndFailuresFallBack) {
  struct Case {
    std::string answer;
    bool fails;
    std::string expected;
  };
  const Case cases[] = {
      {"  今天被老板气炸了 \n", false, "今天被老板气炸了"},
      {" \u3000\n", false, ""},  // white space alone is a (blank) answer
      {"", false, "有些不爽的一天，关键词：加班"},
      {"ignored", true, "有些不爽的一天，关键词：加班"},
  };
  int day = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "answer \"" << c.answer << "\"" << (c.fails ? ", failing" : ""));
    // A new day for each row keeps the average at 25, free of the rows before.
    at(day++, 9);
    complain("加班", 25);
    ScriptedClient client(c.answer, c.fails);
    EXPECT_EQ(summarizer.summarize_today(id, std::nullopt, &client), c.expected);
    ASSERT_EQ(client.prompts.size(), 1u);
    EXPECT_EQ(client.prompts[0], summary_prompt({"加班"}, 25));
    EXPECT_TRUE(db.get_today_complaints(id).empty());
  }
}

TEST_F(DailySummarizerTest, RolloverClosesTheEndedDayOnly) {
  at(1, 23);
  complain("深夜加班", 40);
  at(2, 0);
  complain("零点还在", 20);
  journal.record_reset();

  // Only the 40 of the ended day counts; with the 20 from after midnight the average would be 30
  // and read 有些不爽的一天.
  EXPECT_EQ(summarizer.summarize_today(id, Date{2024, 5, 1}), "烦躁不安的一天，关键词：加班");
  EXPECT_TRUE(db.get_today_complaints(id, Date{2024, 5, 1}).empty());
  EXPECT_EQ(db.get_today_complaints(id).size(), 1u);
  EXPECT_EQ(journal.get_today_records().size(), 2u);  // 05-02's complaint and reset
  at(1, 23);
  EXPECT_TRUE(journal.get_today_records().empty());
}

TEST_F(DailySummarizerTest, SecondSummaryOfTheDaySpeaksOfTheWholeDay) {
  complain("早上加班", 90);
  complain("还在加班", 70);
  EXPECT_EQ(summarizer.summarize_today(id), "暴怒的一天，关键词：加班");
  // Restart on the same day; the afternoon alone would read as calm.
  at(1, 16);
  complain("背锅", 10);
  complain("周三见", 10);
  ScriptedClient client("");
  // The average spans all four complaints, (90 + 70 + 10 + 10) / 4 = 45, but the morning's texts
  // are already cleared, so keywords and prompt draw on the two new ones.
  EXPECT_EQ(summarizer.summarize_today(id, std::nullopt, &client),
            "烦躁不安的一天，关键词：背锅、烦");
  EXPECT_EQ(client.prompts[0], summary_prompt({"背锅", "周三见"}, 45));
  EXPECT_EQ(db.get_daily_mood(id, {2024, 5, 1}).integer("complaint_count"), 4);
}

TEST_F(DailySummarizerTest, InheritedGrudgeReplacesTheAnalyzersGrudge) {
  EmotionAnalyzer analyzer;
  analyzer.set_grudge(35);
  EXPECT_EQ(summarizer.apply_inherited_grudge(id, analyzer), 0.0);
  EXPECT_EQ(analyzer.grudge(), 35.0);  // nothing inherited: left alone

  complain("加班", 70);
  summarizer.summarize_today(id);  // quit on a day that peaked at 70 ...
  EXPECT_EQ(summarizer.apply_inherited_grudge(id, analyzer), 10.0);  // ... start again
  EXPECT_EQ(analyzer.grudge(), 10.0);

  at(2, 9);
  // Just under the 70 that passed on 10 above; the earlier day's 10 does not carry over either.
  complain("加班", 69.9);
  summarizer.summarize_today(id);
  EmotionAnalyzer fresh;
  EXPECT_EQ(summarizer.apply_inherited_grudge(id, fresh), 0.0);
  EXPECT_EQ(fresh.grudge(), 0.0);
  EXPECT_EQ(summarizer.apply_inherited_grudge("nobody", fresh), 0.0);
}

}  // namespace
}  // namespace vexling
