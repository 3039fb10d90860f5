// The day the pet is in, over a real database and journal in a temporary data folder, with a
// clock the test moves across midnight.
#include "app/day_rollover.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "config.h"
#include "core/daily_summarizer.h"
#include "core/emotion_analyzer.h"
#include "core/mood_history.h"
#include "core/pet_state.h"
#include "core/user_db.h"
#include "support/temp_dir.h"
#include "ui/ui_test_support.h"
#include "util/clock.h"

namespace vexling {
namespace {

using testing::run_until;

const Date MONDAY{2026, 3, 9};
const Date TUESDAY{2026, 3, 10};

class DayRolloverTest : public ::testing::Test {
 protected:
  DayRolloverTest()
      : clock(std::make_shared<FixedClock>(LocalDateTime{2026, 3, 9, 23, 59, 30})),
        mood_history("mood_history.json", clock),
        user_db("vexling.db", clock),
        summarizer(user_db, mood_history),
        user_id(user_db.get_or_create_user()) {
    state_manager.set_callbacks({},
                                [this](int from, int to) { level_changes.emplace_back(from, to); });
  }

  // A complaint at grudge, stored and journalled as the complaint flow does.
  void complain(double grudge) {
    const int level = level_for_grudge(grudge);
    ASSERT_TRUE(user_db.try_update_complaint(user_id, "加班", grudge, level, {"加班"}));
    mood_history.add_record("加班", grudge, level, {"加班"});
    analyzer.set_grudge(grudge);
    state_manager.update(grudge);
  }
  bool summarised(const Date& day) { return !user_db.get_daily_mood(user_id, day).empty(); }
  DayParts parts() { return {*clock, summarizer, analyzer, state_manager, user_id}; }

  testing::TempDataDir data;
  std::shared_ptr<FixedClock> clock;
  MoodHistory mood_history;
  UserDB user_db;
  DailySummarizer summarizer;
  EmotionAnalyzer analyzer;
  PetStateManager state_manager;
  std::string user_id;
  std::vector<std::pair<int, int>> level_changes;
};

TEST_F(DayRolloverTest, CrossingMidnightClosesTheDayThatEndedAndStartsTheNextAtItsCarriedGrudge) {
  complain(85);
  DayRollover day(parts(), std::chrono::milliseconds(10));
  day.start_checks();
  testing::run_events(50);  // several checks on the same day change nothing
  EXPECT_FALSE(summarised(MONDAY));
  EXPECT_DOUBLE_EQ(analyzer.grudge(), 85);

  clock->set({2026, 3, 10, 0, 0, 20});
  ASSERT_TRUE(run_until([&] { return summarised(MONDAY); }));
  EXPECT_FALSE(summarised(TUESDAY));  // the day that ended, under its own date
  EXPECT_DOUBLE_EQ(user_db.get_daily_mood(user_id, MONDAY).real("max_grudge"), 85);
  EXPECT_EQ(day.current_day(), TUESDAY);
  // The bad day leaves 10, and the pet animates down to it.
  EXPECT_DOUBLE_EQ(analyzer.grudge(), 10);
  EXPECT_EQ(state_manager.state().level, 10);
  EXPECT_EQ(level_changes.back(), std::pair(80, 10));
}

TEST_F(DayRolloverTest, QuittingAfterMidnightBeforeTheCheckClosesBothDays) {
  complain(40);
  DayRollover day(parts());  // its first check is a minute away
  clock->set({2026, 3, 10, 0, 0, 20});
  complain(30);
  day.close_day();
  EXPECT_DOUBLE_EQ(user_db.get_daily_mood(user_id, MONDAY).real("max_grudge"), 40);
  EXPECT_DOUBLE_EQ(user_db.get_daily_mood(user_id, TUESDAY).real("max_grudge"), 30);
}

}  // namespace
}  // namespace vexling
