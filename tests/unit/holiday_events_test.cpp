/*
 * Checks the calendar's event lookup, its two tables and the random choice of texts against fixed
 * dates and fixed draws. A date goes through get_events_on, or a FixedClock through
 * get_today_events, and the EventList that comes back is compared by key. The choosers take such a
 * list or a clock, together with a Random that repeats one value, so the chosen event and text can
 * be worked out by hand.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/holiday_events.h"

namespace vexling {
namespace {

// Every draw gives the same value, so pick(n) takes index floor(value * n).
class ConstantRandom final : public Random {
 public:
  explicit ConstantRandom(double value) : _value(value) {}
  double uniform() override { return _value; }

 private:
  double _value;
};

// Reduces the listed event pointers to their keys in list order, so a comparison checks order as
// well as content.
std::vector<std::string> keys_of(const EventList& events) {
  std::vector<std::string> keys;
  for (const CalendarEvent* e : events) keys.emplace_back(e->key);
  return keys;
}

TEST(HolidayEvents, ListsTheHolidayFirstThenWorkEventsInTableOrder) {
  struct Case {
    Date date;
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {{2024, 12, 25}, {"1225", "year_end_review"}},        // Wednesday
      {{2024, 4, 5}, {"996_day", "salary_day", "friday"}},  // Friday
      {{2024, 11, 15}, {"year_end_review", "salary_day", "friday"}},
      {{2024, 6, 8}, {}},                             // Saturday
      {{2024, 1, 1}, {"0101", "monday"}},             // Monday
      {{2024, 12, 31}, {"1231", "year_end_review"}},  // Tuesday
      {{2025, 4, 5}, {"996_day", "salary_day"}},      // Saturday: same rule, any year
      {{2024, 5, 10}, {"salary_day", "friday"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(keys_of(get_events_on(c.date)), c.keys) << iso_date(c.date);
    // The clock stands at the last microsecond of the day, so rounding up or reading past midnight
    // would give the next day's events.
    EXPECT_EQ(keys_of(get_today_events(
                  FixedClock({c.date.year, c.date.month, c.date.day, 23, 59, 59, 999999}))),
              c.keys)
        << iso_date(c.date);
  }
}

TEST(HolidayEvents, TablesHoldEveryEventWithItsTexts) {
  std::vector<std::string> work_keys;
  for (const WorkEvent& w : WORK_EVENTS) work_keys.emplace_back(w.event.key);
  EXPECT_EQ(work_keys, (std::vector<std::string>{"996_day", "year_end_review", "salary_day",
                                                 "monday", "friday"}));
  // Matches work_keys by position: a reordered table must have its counts reordered too.
  const std::vector<std::size_t> work_counts = {5, 5, 4, 4, 4};
  for (std::size_t i = 0; i < WORK_EVENTS.size(); ++i) {
    EXPECT_EQ(WORK_EVENTS[i].event.templates.size(), work_counts[i]) << work_keys[i];
  }

  std::vector<std::string> holiday_keys;
  for (const auto& [date, event] : HOLIDAY_EVENTS) {
    holiday_keys.emplace_back(date);
    EXPECT_EQ(event.key, date);
    EXPECT_EQ(event.templates.size(), 3u) << date;
  }
  EXPECT_EQ(holiday_keys,
            (std::vector<std::string>{"0101", "0214", "0308", "0501", "1001", "1225", "1231"}));
}

TEST(HolidayEvents, ChoosersPickAnEventThenOneOfItsTexts) {
  const EventList christmas = get_events_on({2024, 12, 25});
  // A draw of 0.0 gives index 0 for both the event and its text, so the holiday comes before
  // year_end_review.
  ConstantRandom first(0.0);
  EXPECT_EQ(get_event_greeting(christmas, first), "圣诞快乐！圣诞老人不会给加班的人送礼物...");
  EXPECT_EQ(get_event_template(christmas, first), "圣诞节加班，圣诞老人都找不到我的工位");

  ConstantRandom late(0.6);  // second of two events, fourth of its five texts
  EXPECT_EQ(get_event_greeting(christmas, late), "年终考核季来了！KPI完不成的恐惧...");
  EXPECT_EQ(get_event_template(christmas, late), "年终奖？先看看考核能不能过吧");

  const FixedClock new_year({2024, 1, 1, 9, 0, 0, 0});
  // With two events, 0.99 * 2 = 1.98 picks index 1, monday. With its four templates, 0.99 * 4 =
  // 3.96 picks index 3, the last.
  ConstantRandom last(0.99);
  EXPECT_EQ(get_event_greeting(new_year, last), "周一综合症发作！不想上班...");
  EXPECT_EQ(get_event_template(new_year, last), "周一的怨气值：还没上班就已经满了");
}

TEST(HolidayEvents, ADayWithoutEventsGivesEmptyTexts) {
  const FixedClock saturday({2024, 6, 8, 12, 0, 0, 0});
  ConstantRandom rng(0.5);
  EXPECT_EQ(get_event_greeting(saturday, rng), "");
  EXPECT_EQ(get_event_template(saturday, rng), "");
  // The list overloads must also accept an empty list, where there is no index to pick.
  EXPECT_EQ(get_event_greeting(EventList{}, rng), "");
  EXPECT_EQ(get_event_template(EventList{}, rng), "");
}

}  // namespace
}  // namespace vexling
