#include "app/busy_retry.h"

#include <exception>
#include <utility>

namespace vexling {

BusyRetry::BusyRetry(std::chrono::milliseconds limit, std::chrono::milliseconds interval)
    : _limit(limit) {
  _timer.setInterval(interval);
  QObject::connect(&_timer, &QTimer::timeout, [this] { _try(); });
}

void BusyRetry::start(Attempt attempt, Finished finished) {
  _attempt = std::move(attempt);
  _finished = std::move(finished);
  _since.start();
  _timer.start();
}

void BusyRetry::cancel() { _timer.stop(); }

void BusyRetry::_try() {
  // Called from the event loop: nothing may escape to the toolkit.
  bool done = false;
  std::string why;
  try {
    done = _attempt();
    if (!done && _since.elapsed() < _limit.count()) return;
    if (!done) why = "database is locked";
  } catch (const std::exception& e) {
    why = e.what();
  } catch (...) {
    why = "unknown error";
  }
  _timer.stop();
  // The callback may start new tries: hand it over before calling it.
  const Finished finished = std::move(_finished);
  if (finished) finished(done, why);
}

}  // namespace vexling
