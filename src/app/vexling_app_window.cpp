// The main window: frameless, always on top, off the taskbar, and see-through wherever
// nothing is drawn.
#include <QBitmap>
#include <QColor>
#include <QImage>
#include <QPalette>
#include <QWindow>

#include "app/vexling_app.h"
#include "config.h"

namespace vexling {
namespace {

QColor key_color() { return QColor(QString::fromUtf8(TRANSPARENT_COLOR.data(), TRANSPARENT_COLOR.size())); }

// Pixels of the key colour count as not drawn, as do pixels mostly transparent.
QRegion drawn_region(QImage image, QRgb key) {
  image = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if ((line[x] & RGB_MASK) == (key & RGB_MASK)) line[x] = 0;
    }
  }
  return QRegion(QBitmap::fromImage(image.createAlphaMask()));
}

}  // namespace

void VexlingApp::_create_root() {
  _root = std::make_unique<QWidget>(
      nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
  _root->setWindowTitle(QStringLiteral("打工人Vexling"));
  // With a compositor the key colour becomes real transparency; without one the window
  // keeps the key colour as its background and a shape mask cuts it away.
  _translucent = _desktop->compositor_running();
  _root->setAttribute(Qt::WA_TranslucentBackground, _translucent);
  if (!_translucent) {
    QPalette palette = _root->palette();
    palette.setColor(QPalette::Window, key_color());
    _root->setPalette(palette);
    _root->setAutoFillBackground(true);
  }
  _root->setFixedSize(PET_CANVAS_SIZE + ICON_SIZE + 20, PET_CANVAS_SIZE + 30);
  _root->move(800, 400);
  _root->winId();  // the native window must exist for the taskbar hint
  _desktop->hide_from_taskbar(*_root->windowHandle());
}

void VexlingApp::_schedule_window_shape() {
  if (_shape_pending) return;
  _shape_pending = true;
  QMetaObject::invokeMethod(this, &VexlingApp::_update_window_shape, Qt::QueuedConnection);
}

void VexlingApp::_update_window_shape() {
  _shape_pending = false;
  _shaping = true;  // grab() paints again; those paints must not schedule another round
  const QImage image = _root->grab().toImage();
  _shaping = false;
  const QRegion shape = drawn_region(image, key_color().rgb());
  if (shape == _window_shape) return;
  _window_shape = shape;
  if (_translucent) {
    _desktop->set_input_region(*_root->windowHandle(), shape);
  } else {
    // An empty mask would mean "no mask" to Qt; a pixel outside the window hides it all.
    _root->setMask(shape.isEmpty() ? QRegion(-1, -1, 1, 1) : shape);
  }
}

}  // namespace vexling
