// The main window: frameless, always on top, off the taskbar, and see-through wherever
// nothing is drawn, with or without a compositor, also when one starts or stops.
#include <QColor>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "app/vexling_app.h"
#include "config.h"
#include "ui/screen_fit.h"

namespace vexling {
namespace {
// How long a compositor that has just started is given to take the windows over.
constexpr int COMPOSITOR_SETTLE_MS = 300;
}  // namespace

void VexlingApp::_create_root() {
  _root = std::make_unique<QWidget>(nullptr,
                                    Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
  _root->setWindowTitle(QStringLiteral("打工人Vexling"));
  // With a compositor the key colour becomes real transparency (per-pixel alpha); without
  // one the window keeps the key colour as its background and a shape mask cuts it away.
  // The window's kind is fixed once it exists: one made without per-pixel alpha keeps the
  // mask when a compositor starts later.
  _compositing = _desktop->compositor_running();
  _per_pixel_alpha = _compositing;
  _root->setAttribute(Qt::WA_TranslucentBackground, _per_pixel_alpha);
  if (!_per_pixel_alpha) {
    QPalette palette = _root->palette();
    palette.setColor(QPalette::Window,
                     QColor(QString::fromUtf8(TRANSPARENT_COLOR.data(), TRANSPARENT_COLOR.size())));
    _root->setPalette(palette);
    _root->setAutoFillBackground(true);
  }
  _root->setFixedSize(PET_CANVAS_SIZE + ICON_SIZE + 20, PET_CANVAS_SIZE + 30);
  // The whole window starts on a screen: where it does not fit at its place (scaled
  // pixels, a small screen), inside the primary screen's available area.
  const QRect start(QPoint(800, 400), _root->size());
  const QScreen* primary = QGuiApplication::primaryScreen();
  const bool fits = available_area_at(start.center()).contains(start);
  move_window(*_root, fits || !primary ? start.topLeft()
                                       : fit_into(start, primary->availableGeometry()).topLeft());
  _root->winId();  // the native window must exist for the taskbar hint
  _desktop->hide_from_taskbar(*_root->windowHandle());
  _desktop->watch_compositor([this](bool running) { _on_compositor_change(running); });
}

void VexlingApp::_on_compositor_change(bool running) {
  // A compositor that has just taken the selection may not draw the windows yet, and until
  // it does, pixels with alpha 0 show black: per-pixel alpha waits a moment for it. Without
  // one the mask is needed at once.
  if (running) {
    QTimer::singleShot(COMPOSITOR_SETTLE_MS, this,
                       [this] { _use_compositing(_desktop->compositor_running()); });
  } else {
    _use_compositing(false);
  }
}

void VexlingApp::_use_compositing(bool running) {
  if (running == _compositing) return;
  _compositing = running;
  if (!_root || !_pet_window) return;
  _pet_window->set_compositing(running);
  // From the input shape to the window mask or back: the other region must go.
  _desktop->clear_regions(*_root->windowHandle());
  _window_shape.reset();
  _update_window_shape();
}

bool VexlingApp::_uses_mask() const { return !(_per_pixel_alpha && _compositing); }

void VexlingApp::_schedule_window_shape() {
  if (!_root || !_pet_window) return;
  if (_uses_mask() && _window_shape) {
    // What is no longer drawn is cut away at once, before the canvas repaints: the key
    // colour behind it never shows.
    const QRegion kept = *_window_shape & _pet_window->drawn_region();
    if (kept != *_window_shape) {
      _window_shape = kept;
      _desktop->set_shape_region(*_root->windowHandle(), kept);
    }
  }
  // Drawing reports every change; one full shape per pass of the event loop is enough.
  if (_shape_pending) return;
  _shape_pending = true;
  QMetaObject::invokeMethod(this, &VexlingApp::_update_window_shape, Qt::QueuedConnection);
}

void VexlingApp::_update_window_shape() {
  _shape_pending = false;
  if (!_root || !_pet_window) return;
  const bool mask = _uses_mask();
  const QRegion shape = mask ? _pet_window->drawn_region() : _pet_window->input_region();
  if (shape == _window_shape) return;
  QWindow& window = *_root->windowHandle();
  if (!mask) {
    _desktop->set_input_region(window, shape);
  } else {
    // What the mask adds is painted first, so it shows the new pixels, not the key colour.
    if (_window_shape && (shape - *_window_shape) != QRegion()) {
      _pet_window->get_canvas()->viewport()->repaint();
    }
    _desktop->set_shape_region(window, shape);
  }
  _window_shape = shape;
}

}  // namespace vexling
