#include "app/day_rollover.h"

#include "core/daily_summarizer.h"
#include "core/emotion_analyzer.h"
#include "core/pet_state.h"
#include "util/report_failure.h"

namespace vexling {
DayRollover::DayRollover(DayParts parts, std::chrono::milliseconds check_every)
    : _parts(parts), _last_date(_parts.clock.today()), _check_every(check_every) {
  _next_check.setSingleShot(true);
  connect(&_next_check, &QTimer::timeout, this, &DayRollover::_check_date_change);
}

void DayRollover::apply_carried_grudge() {
  _parts.summarizer.apply_inherited_grudge(_parts.user_id, _parts.analyzer);
  if (_parts.analyzer.grudge() > 0) _parts.state_manager.update(_parts.analyzer.grudge());
}

void DayRollover::start_checks() { _check_date_change(); }

void DayRollover::_check_date_change() {
  // A failure must not end the checks: the next one retries the days not yet closed.
  report_failure("day rollover failed", [&] {
    const Date today = _parts.clock.today();
    if (today != _last_date) _roll_over(today);
  });
  _next_check.start(_check_every);
}

void DayRollover::_roll_over(const Date& today) {
  _parts.summarizer.summarize_today(_parts.user_id, _last_date);
  _last_date = today;
  _parts.analyzer.reset();
  _parts.summarizer.apply_inherited_grudge(_parts.user_id, _parts.analyzer);
  _parts.state_manager.update(_parts.analyzer.grudge());
}

void DayRollover::close_day() {
  // Quitting after midnight before the date check noticed it: the day that ended still
  // needs its summary, or its complaints would never be summarised.
  const Date today = _parts.clock.today();
  if (_last_date != today) _parts.summarizer.summarize_today(_parts.user_id, _last_date);
  _parts.summarizer.summarize_today(_parts.user_id, today);
}

}  // namespace vexling
