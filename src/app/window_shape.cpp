#include "app/window_shape.h"

#include <QColor>
#include <QEvent>
#include <QPalette>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "config.h"
#include "platform/desktop.h"
#include "ui/pet_window.h"

namespace vexling {
namespace {
// How long a compositor that has just started is given to take the windows over.
constexpr int COMPOSITOR_SETTLE_MS = 300;
}  // namespace

WindowShape::WindowShape(QWidget& window, platform::Desktop& desktop)
    : _window(window), _desktop(desktop) {
  // With a compositor the key colour becomes real transparency (per-pixel alpha); without
  // one the window keeps the key colour as its background and a shape mask cuts it away.
  // The window's kind is fixed once it exists: one made without per-pixel alpha keeps the
  // mask when a compositor starts later.
  _compositing = _desktop.compositor_running();
  _per_pixel_alpha = _compositing;
  _window.setAttribute(Qt::WA_TranslucentBackground, _per_pixel_alpha);
  if (!_per_pixel_alpha) {
    QPalette palette = _window.palette();
    palette.setColor(QPalette::Window,
                     QColor(QString::fromUtf8(TRANSPARENT_COLOR.data(), TRANSPARENT_COLOR.size())));
    _window.setPalette(palette);
    _window.setAutoFillBackground(true);
  }
}

void WindowShape::watch_compositor() {
  _desktop.watch_compositor([this](bool running) { _on_compositor_change(running); });
}

void WindowShape::attach(PetWindow& pet) {
  _pet = &pet;
  pet.set_on_region_changed([this] { _schedule(); });
}

void WindowShape::detach() {
  _pet = nullptr;
  // The window goes next: what it sends while it is destroyed must not reach here.
  if (QWindow* handle = _window.windowHandle()) handle->removeEventFilter(this);
}

bool WindowShape::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Expose && watched == _window.windowHandle()) {
    const bool exposed = _window.windowHandle()->isExposed();
    // Each time the window is mapped the window manager frames it anew: the shape is sent
    // again once it shows, so that the frame takes it over too (one set before the window
    // was managed can leave the frame taking every click until the shape next changes).
    if (exposed && !_exposed) {
      _shape.reset();
      QMetaObject::invokeMethod(this, &WindowShape::update, Qt::QueuedConnection);
    }
    _exposed = exposed;
  }
  return QObject::eventFilter(watched, event);
}

void WindowShape::_on_compositor_change(bool running) {
  // A compositor that has just taken the selection may not draw the windows yet, and until
  // it does, pixels with alpha 0 show black: per-pixel alpha waits a moment for it. Without
  // one the mask is needed at once.
  if (running) {
    QTimer::singleShot(COMPOSITOR_SETTLE_MS, this,
                       [this] { _use_compositing(_desktop.compositor_running()); });
  } else {
    _use_compositing(false);
  }
}

void WindowShape::_use_compositing(bool running) {
  if (running == _compositing) return;
  _compositing = running;
  if (_pet == nullptr) return;
  _pet->set_compositing(running);
  // From the input shape to the window mask or back: the other region must go.
  _desktop.clear_regions(*_window.windowHandle());
  _shape.reset();
  update();
}

void WindowShape::_schedule() {
  if (_pet == nullptr) return;
  if (uses_mask() && _shape) {
    // What is no longer drawn is cut away at once, before the canvas repaints: the key
    // colour behind it never shows.
    const QRegion kept = *_shape & _pet->drawn_region();
    if (kept != *_shape) {
      _shape = kept;
      _desktop.set_shape_region(*_window.windowHandle(), kept);
    }
  }
  // Drawing reports every change; one full shape per pass of the event loop is enough.
  if (_pending) return;
  _pending = true;
  QMetaObject::invokeMethod(this, &WindowShape::update, Qt::QueuedConnection);
}

void WindowShape::update() {
  _pending = false;
  if (_pet == nullptr) return;
  const bool mask = uses_mask();
  const QRegion shape = mask ? _pet->drawn_region() : _pet->input_region();
  if (shape == _shape) return;
  QWindow& window = *_window.windowHandle();
  if (!mask) {
    _desktop.set_input_region(window, shape);
  } else {
    // What the mask adds is painted first, so it shows the new pixels, not the key colour.
    if (_shape && (shape - *_shape) != QRegion()) _pet->get_canvas()->viewport()->repaint();
    _desktop.set_shape_region(window, shape);
  }
  _shape = shape;
}

}  // namespace vexling
