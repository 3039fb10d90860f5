// The main window: frameless, always on top, off the taskbar, and see-through wherever
// nothing is drawn.
#include <QColor>
#include <QPalette>
#include <QWindow>

#include "app/vexling_app.h"
#include "config.h"

namespace vexling {

void VexlingApp::_create_root() {
  _root = std::make_unique<QWidget>(nullptr,
                                    Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
  _root->setWindowTitle(QStringLiteral("打工人Vexling"));
  // With a compositor the key colour becomes real transparency (per-pixel alpha); without
  // one the window keeps the key colour as its background and a shape mask cuts it away.
  _translucent = _desktop->compositor_running();
  _root->setAttribute(Qt::WA_TranslucentBackground, _translucent);
  if (!_translucent) {
    QPalette palette = _root->palette();
    palette.setColor(QPalette::Window,
                     QColor(QString::fromUtf8(TRANSPARENT_COLOR.data(), TRANSPARENT_COLOR.size())));
    _root->setPalette(palette);
    _root->setAutoFillBackground(true);
  }
  _root->setFixedSize(PET_CANVAS_SIZE + ICON_SIZE + 20, PET_CANVAS_SIZE + 30);
  _root->move(800, 400);
  _root->winId();  // the native window must exist for the taskbar hint
  _desktop->hide_from_taskbar(*_root->windowHandle());
}

void VexlingApp::_schedule_window_shape() {
  // Drawing reports every change; one shape per pass of the event loop is enough.
  if (_shape_pending) return;
  _shape_pending = true;
  QMetaObject::invokeMethod(this, &VexlingApp::_update_window_shape, Qt::QueuedConnection);
}

void VexlingApp::_update_window_shape() {
  _shape_pending = false;
  if (!_root || !_pet_window) return;
  const QRegion shape = _translucent ? _pet_window->input_region() : _pet_window->drawn_region();
  if (shape == _window_shape) return;
  _window_shape = shape;
  if (_translucent) {
    _desktop->set_input_region(*_root->windowHandle(), shape);
  } else {
    _desktop->set_shape_region(*_root->windowHandle(), shape);
  }
}

}  // namespace vexling
