#pragma once
// Days that are special for an office worker: what the pet says on them and the share
// texts that can stand in for a card text. Gregorian dates only, none year-dependent.

#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "util/clock.h"
#include "util/random.h"

namespace vexling {

struct CalendarEvent {
  std::string_view key;  // "1225" for a holiday, "996_day" for a work event
  std::string_view pet_greeting;
  std::vector<std::string_view> templates;  // no placeholders
};

// When a work event falls: exactly one of these.
struct OnDate {
  std::string_view mmdd;  // "0405"
};
struct InMonths {
  std::vector<int> months;
};
struct OnDays {
  std::vector<int> days;  // days of the month
};
struct OnWeekday {
  int weekday;  // Monday = 0 ... Sunday = 6
};
using DateRule = std::variant<OnDate, InMonths, OnDays, OnWeekday>;

struct WorkEvent {
  CalendarEvent event;
  DateRule rule;
};

using EventList = std::vector<const CalendarEvent*>;

// Keyed by the four-digit month-and-day string.
extern const std::map<std::string_view, CalendarEvent> HOLIDAY_EVENTS;
// In the order in which a day lists them.
extern const std::vector<WorkEvent> WORK_EVENTS;

// The holiday of that date first, then every work event that fits, in table order.
EventList get_events_on(const Date& date);
EventList get_today_events(const Clock& clock);

// One event picked uniformly, its greeting; empty for no events.
std::string get_event_greeting(const EventList& events, Random& rng);
std::string get_event_greeting(const Clock& clock, Random& rng);

// One event picked uniformly, then one of its share texts; empty for no events.
std::string get_event_template(const EventList& events, Random& rng);
std::string get_event_template(const Clock& clock, Random& rng);

}  // namespace vexling
