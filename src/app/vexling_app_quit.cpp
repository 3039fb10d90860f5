// The quit order: every step on its own, whatever the others did, then the process ends at
// once with status 0.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>

#include "app/vexling_app.h"

namespace vexling {
namespace {

template <class Step>
void guarded(const char* what, Step&& step) noexcept {
  try {
    step();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "quit: %s failed: %s\n", what, error.what());
  } catch (...) {
    std::fprintf(stderr, "quit: %s failed\n", what);
  }
}

}  // namespace

void VexlingApp::_request_quit() {
  // Queued: the menu or window that asked must not be destroyed under its own event.
  QMetaObject::invokeMethod(this, &VexlingApp::_quit_app, Qt::QueuedConnection);
}

void VexlingApp::_quit_app() {
  guarded("summarising the day", [&] {
    // Quitting after midnight before the date check noticed it: the day that ended still
    // needs its summary, or its complaints would never be summarised.
    const Date today = _clock->today();
    if (_last_date != today) _summarizer->summarize_today(_user_id, _last_date);
    _summarizer->summarize_today(_user_id, today);
  });
  guarded("closing the user database", [&] { _user_db->close(); });
  guarded("destroying the main window", [&] {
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
