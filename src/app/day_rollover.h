#pragma once
// The calendar day the pet is in: a start at the grudge the last summarised day left, a
// date check every minute that closes the day that ended and starts the new one, and the
// close of the day at quit.

#include <QObject>
#include <QTimer>
#include <chrono>
#include <string>

#include "util/clock.h"

namespace vexling {

class DailySummarizer;
class EmotionAnalyzer;
class PetStateManager;

// The parts the day works on; all of them outlive it.
struct DayParts {
  const Clock& clock;
  DailySummarizer& summarizer;
  EmotionAnalyzer& analyzer;
  PetStateManager& state_manager;
  const std::string& user_id;
};

class DayRollover : public QObject {
  Q_OBJECT

 public:
  // Remembers today as the day the pet is in; the date is checked every check_every.
  explicit DayRollover(DayParts parts,
                       std::chrono::milliseconds check_every = std::chrono::minutes(1));

  // The carried-over grudge, set while no window listens: the pet is drawn at it at once.
  void apply_carried_grudge();
  // Checks the date now and then every check_every from the event loop.
  void start_checks();
  // The summaries at quit: today's, and the day that ended if the date check has not seen
  // midnight yet.
  void close_day();

  const Date& current_day() const { return _last_date; }

 private:
  void _check_date_change();
  void _roll_over(const Date& today);

  DayParts _parts;
  Date _last_date;
  std::chrono::milliseconds _check_every;
  QTimer _next_check;
};

}  // namespace vexling
