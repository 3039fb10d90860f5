// Start-up order and the event loop.
#include <QApplication>
#include <QCloseEvent>
#include <cstdio>
#include <cstdlib>

#include "app/vexling_app.h"
#include "platform/single_instance.h"

namespace vexling {

VexlingApp::VexlingApp() : _desktop(platform::make_desktop()) {
  if (!_check_single_instance()) {
    std::fputs("Vexling已在运行中！\n", stdout);
    _end_process();
  }
  QApplication::setQuitOnLastWindowClosed(false);
  const char* probe = std::getenv("VEXLING_EXIT_AFTER_FIRST_PAINT");
  _exit_after_first_paint = probe != nullptr;

  _create_root();
}

VexlingApp::~VexlingApp() = default;

bool VexlingApp::_check_single_instance() { return platform::acquire_single_instance(); }

void VexlingApp::run() {
  // Every widget in the main window reports its paints, so the window shape follows them.
  _root->installEventFilter(this);
  for (QWidget* child : _root->findChildren<QWidget*>()) child->installEventFilter(this);
  _root->show();
  QApplication::exec();
  _quit_app();  // the loop only returns when something quit it from outside
}

bool VexlingApp::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _root.get() && event->type() == QEvent::Close) {
    event->ignore();
    _quit_app();
  }
  if (event->type() == QEvent::Paint && !_shaping) {
    _schedule_window_shape();
    if (_exit_after_first_paint) {
      _exit_after_first_paint = false;
      QMetaObject::invokeMethod(this, &VexlingApp::_quit_app, Qt::QueuedConnection);
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace vexling
