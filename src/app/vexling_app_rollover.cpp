// The calendar day: a check every minute; a new date closes the day that ended and starts
// the new one at its carried-over grudge.
#include <QTimer>

#include "app/vexling_app.h"
#include "util/report_failure.h"

namespace vexling {
namespace {
constexpr int DATE_CHECK_MS = 60'000;
}

void VexlingApp::_check_date_change() {
  // A failure must not end the checks: the next one retries the days not yet closed.
  report_failure("day rollover failed", [&] {
    const Date today = _clock->today();
    if (today != _last_date) _roll_over(today);
  });
  QTimer::singleShot(DATE_CHECK_MS, this, &VexlingApp::_check_date_change);
}

void VexlingApp::_roll_over(const Date& today) {
  _summarizer->summarize_today(_user_id, _last_date);
  _last_date = today;
  _analyzer->reset();
  _summarizer->apply_inherited_grudge(_user_id, *_analyzer);
  _state_manager->update(_analyzer->grudge());
}

}  // namespace vexling
