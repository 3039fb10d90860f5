// The quit order: every step on its own, whatever the others did, then the process ends at
// once with status 0.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "app/vexling_app.h"
#include "util/report_failure.h"

namespace vexling {

void VexlingApp::_request_quit() {
  // Queued: the menu or window that asked must not be destroyed under its own event.
  QMetaObject::invokeMethod(this, &VexlingApp::_quit_app, Qt::QueuedConnection);
}

void VexlingApp::_quit_app() {
  report_failure("quit: stopping the hotkey listener failed", [&] { _stop_hotkey_listener(); });
  report_failure("quit: shutting the tray down failed", [&] { _systray.reset(); });
  report_failure("quit: summarising the day failed", [&] {
    // Quitting after midnight before the date check noticed it: the day that ended still
    // needs its summary, or its complaints would never be summarised.
    const Date today = _clock->today();
    if (_last_date != today) _summarizer->summarize_today(_user_id, _last_date);
    _summarizer->summarize_today(_user_id, today);
  });
  report_failure("quit: storing the pet's position failed", [&] {
    // Drags were stored as they ended; what is left is a move after the screens changed.
    if (const auto at = _pet_reach->unreported_move()) _store_position(*at);
  });
  report_failure("quit: closing the user database failed", [&] { _user_db->close(); });
  report_failure("quit: disabling the sync engine failed", [&] { _sync_engine->disable(); });
  report_failure("quit: destroying the main window failed", [&] {
    _quiet_mode.reset();
    _pet_reach.reset();
    _pet_window.reset();
    _root.reset();
  });
  _end_process();
}

void VexlingApp::_end_process() {
  // Other threads are neither joined nor waited for; only the written output is kept.
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  std::_Exit(0);
}

}  // namespace vexling
