#pragma once
// A write that found the database busy, tried again from the event loop until the busy
// time-out has passed: the pet stays responsive while another program holds the lock.

#include <QElapsedTimer>
#include <QTimer>
#include <chrono>
#include <functional>
#include <string>

#include "core/user_db.h"

namespace vexling {

class BusyRetry {
 public:
  // True once there is nothing more to do; false while the database is still busy. A throw
  // ends the tries as a failure.
  using Attempt = std::function<bool()>;
  // stored false: the time ran out or an attempt threw; why says which.
  using Finished = std::function<void(bool stored, const std::string& why)>;

  explicit BusyRetry(std::chrono::milliseconds limit = std::chrono::milliseconds(BUSY_TIMEOUT_MS),
                     std::chrono::milliseconds interval = std::chrono::milliseconds(50));

  // Tries attempt every interval from now on (its first try has just found the database
  // busy), replacing the tries of an earlier start.
  void start(Attempt attempt, Finished finished);
  void cancel();
  bool active() const { return _timer.isActive(); }

 private:
  void _try();

  std::chrono::milliseconds _limit;
  QTimer _timer;
  QElapsedTimer _since;
  Attempt _attempt;
  Finished _finished;
};

}  // namespace vexling
