// The complaint flow and the cool-down over real components: a database file and a journal
// in a temporary data folder, a fixed clock and a seeded random source.
#include "app/complaint_flow.h"

#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "config.h"
#include "data/comfort_dict.h"
#include "support/temp_dir.h"
#include "util/clock.h"

namespace vexling {
namespace {

// Lexicon weights: 愤怒 5, 加班 3, 无聊 2; four times 愤怒 saturates the score.
const std::string RISE_BY_ANGER = "愤怒 加班";
const std::string SMALL_WORD = "无聊";
const std::string SATURATING = "愤怒 愤怒 愤怒 愤怒";
const std::string CRISIS_TEXT = "崩溃";

template <class Lines>
bool holds(const Lines& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class ComplaintFlowTest : public ::testing::Test {
 protected:
  ComplaintFlowTest()
      : clock(std::make_shared<FixedClock>(LocalDateTime{2026, 3, 10, 10, 0, 0})),
        mood_history("mood_history.json", clock),
        user_db("vexling.db", clock),
        rng(7),
        user_id(user_db.get_or_create_user()) {}

  ComplaintParts parts() {
    return {analyzer, state_manager, mood_history, user_db, rng, user_id, last_keywords};
  }
  std::optional<BubbleAnswer> submit(const std::string& text, double old_grudge) {
    analyzer.set_grudge(old_grudge);
    return run_complaint_flow(parts(), text);
  }
  void set_multiplier(double multiplier) {
    SQLite::Database db((data.path() / "vexling.db").string(), SQLite::OPEN_READWRITE);
    SQLite::Statement update(db, "UPDATE user SET grudge_speed_multiplier = ?");
    update.bind(1, multiplier);
    update.exec();
  }
  // The first journal entry of the day, so later complaints are not the first.
  void earlier_complaint() { submit(SMALL_WORD, 0.0); }

  testing::TempDataDir data;
  std::shared_ptr<FixedClock> clock;
  EmotionAnalyzer analyzer;
  PetStateManager state_manager;
  MoodHistory mood_history;
  UserDB user_db;
  SeededRandom rng;
  std::string user_id;
  std::vector<std::string> last_keywords;
};

TEST_F(ComplaintFlowTest, OnlyARiseIsScaledAndTheScaledGrudgeReachesEveryPart) {
  struct Case {
    double multiplier;
    double old_grudge;
    std::string text;
    double expected;  // unscaled: 20 -> 30, 40 -> 25, 80 -> 90
  };
  const std::vector<Case> cases = {
      {1.5, 20.0, RISE_BY_ANGER, 35.0},
      {1.5, 40.0, SMALL_WORD, 25.0},  // a fall stays as it is
      {1.6, 80.0, SATURATING, 96.0},
      {3.0, 80.0, SATURATING, 100.0},  // 80 + 10 x 3 is held at the top
      {1.0, 20.0, RISE_BY_ANGER, 30.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " at multiplier " + std::to_string(c.multiplier));
    set_multiplier(c.multiplier);
    submit(c.text, c.old_grudge);
    EXPECT_DOUBLE_EQ(analyzer.grudge(), c.expected);
    EXPECT_DOUBLE_EQ(state_manager.state().raw_grudge, c.expected);
    const JournalRecord journal = mood_history.get_today_records().back();
    EXPECT_EQ(MoodHistory("mood_history.json", clock).get_today_records().back(), journal);
    EXPECT_DOUBLE_EQ(journal["grudge"].get<double>(), c.expected);
    EXPECT_EQ(journal["level"].get<int>(), level_for_grudge(c.expected));
    const Record stored = user_db.get_today_complaints(user_id).back();
    EXPECT_DOUBLE_EQ(stored.real("grudge"), c.expected);
    EXPECT_EQ(stored.text("text"), c.text);
    EXPECT_DOUBLE_EQ(user_db.get_user().real("current_grudge"), c.expected);
    EXPECT_EQ(last_keywords, analyzer.get_keywords(c.text));
  }
}

TEST_F(ComplaintFlowTest, TheDaysFirstEntryIsGreetedAndCanAddAResponseOrAComfortLine) {
  // 加班 has keyword responses; 太难了 rises by 10 without one; 无聊 from 10 does not rise.
  const auto with_response = submit(RISE_BY_ANGER, 0.0);
  ASSERT_TRUE(with_response);
  EXPECT_EQ(with_response->duration_ms, 6000);
  const auto lines = [](const std::string& text) {
    const auto cut = text.find('\n');
    return std::pair{text.substr(0, cut), cut == std::string::npos ? "" : text.substr(cut + 1)};
  };
  auto [greeting, second] = lines(with_response->text);
  EXPECT_TRUE(holds(FIRST_COMPLAINT_GREETINGS, greeting)) << greeting;
  EXPECT_TRUE(holds(find_keyword_response({"愤怒", "加班"})->lines, second)) << second;

  mood_history.clear_today();
  const auto with_comfort = submit("太难了", 0.0);
  ASSERT_TRUE(with_comfort);
  EXPECT_EQ(with_comfort->duration_ms, 6000);
  std::tie(greeting, second) = lines(with_comfort->text);
  EXPECT_TRUE(holds(FIRST_COMPLAINT_GREETINGS, greeting)) << greeting;
  EXPECT_TRUE(holds(comfort_pool(10.0, {"太难"}).lines, second)) << second;

  mood_history.clear_today();
  const auto greeting_alone = submit(SMALL_WORD, 10.0);
  ASSERT_TRUE(greeting_alone);
  EXPECT_EQ(greeting_alone->duration_ms, 6000);
  EXPECT_TRUE(holds(FIRST_COMPLAINT_GREETINGS, greeting_alone->text)) << greeting_alone->text;
}

TEST_F(ComplaintFlowTest, LaterEntriesGetAComfortLineOnlyForARiseOfFive) {
  earlier_complaint();
  const auto rise = submit("太难了", 0.0);  // 0 -> 10
  ASSERT_TRUE(rise);
  EXPECT_EQ(rise->duration_ms, 5000);
  EXPECT_TRUE(holds(comfort_pool(10.0, {"太难"}).lines, rise->text)) << rise->text;

  EXPECT_FALSE(submit(SMALL_WORD, 10.0));  // 10 -> 10
  EXPECT_FALSE(submit(SMALL_WORD, 40.0));  // a fall
  EXPECT_FALSE(submit(SMALL_WORD, 1.0));   // 1 -> 5.5: a rise below five
}

TEST_F(ComplaintFlowTest, ACrisisIsAnsweredWithACrisisLineBeforeAnyOtherRule) {
  const auto first = submit(CRISIS_TEXT, 0.0);  // the day's first entry
  ASSERT_TRUE(first);
  EXPECT_EQ(first->duration_ms, 8000);
  EXPECT_TRUE(holds(CRISIS_LINES, first->text.substr(0, first->text.find('\n')))) << first->text;
  EXPECT_TRUE(first->text.ends_with("12356")) << first->text;

  const auto after_fall = submit(CRISIS_TEXT, 90.0);
  ASSERT_TRUE(after_fall);
  EXPECT_LT(analyzer.grudge(), 90.0);
  EXPECT_EQ(after_fall->duration_ms, 8000);
  EXPECT_TRUE(holds(CRISIS_LINES, after_fall->text.substr(0, after_fall->text.find('\n'))))
      << after_fall->text;
  EXPECT_TRUE(after_fall->text.ends_with("12356")) << after_fall->text;
}

TEST_F(ComplaintFlowTest, ACoolDownResetsEverythingAndCountsAsTheDaysFirstEntry) {
  submit(SATURATING, 60.0);
  ASSERT_GT(state_manager.state().level, 0);
  mood_history.clear_today();
  std::vector<std::pair<int, int>> level_changes;
  state_manager.set_callbacks({}, [&](int from, int to) { level_changes.emplace_back(from, to); });

  run_cool_down(parts());
  EXPECT_EQ(analyzer.grudge(), 0.0);
  EXPECT_EQ(state_manager.state().level, 0);
  EXPECT_EQ(level_changes, (std::vector<std::pair<int, int>>{{80, 0}}));
  EXPECT_TRUE(last_keywords.empty());
  ASSERT_EQ(mood_history.get_today_records().size(), 1u);
  EXPECT_EQ(mood_history.get_today_records()[0]["type"], "reset");
  EXPECT_EQ(user_db.get_user().integer("total_resets"), 1);
  EXPECT_EQ(user_db.get_user().real("current_grudge"), 0.0);

  // The reset was the day's first entry: a rise of ten earns a plain comfort line.
  const auto next = submit("太难了", 0.0);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->duration_ms, 5000);
}

TEST_F(ComplaintFlowTest, AFailedStoreStopsTheFlowAfterTheJournal) {
  {
    SQLite::Database db((data.path() / "vexling.db").string(), SQLite::OPEN_READWRITE);
    db.exec("DROP TABLE complaint_log");
  }
  EXPECT_ANY_THROW(submit(RISE_BY_ANGER, 0.0));
  // The steps before the store stay done.
  EXPECT_DOUBLE_EQ(analyzer.grudge(), 20.0);
  EXPECT_EQ(state_manager.state().level, 20);
  ASSERT_EQ(mood_history.get_today_records().size(), 1u);
  EXPECT_EQ(mood_history.get_today_records()[0]["text"], RISE_BY_ANGER);
  // ... on disk too, when the failure reaches the dialog.
  const auto on_disk = MoodHistory("mood_history.json", clock).get_today_records();
  ASSERT_EQ(on_disk.size(), 1u);
  EXPECT_EQ(on_disk[0]["text"], RISE_BY_ANGER);
}

}  // namespace
}  // namespace vexling
