#include "ui/region_overlay.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QScreen>
#include <QWindow>
#include <cmath>

#include "platform/virtual_screen.h"

namespace vexling {
namespace {

// The screen whose physical rectangle holds point, else the primary one.
QScreen* screen_at_device_point(QPoint point) {
  for (QScreen* screen : QGuiApplication::screens()) {
    if (platform::device_geometry(*screen).contains(point)) return screen;
  }
  return QGuiApplication::primaryScreen();
}

// The logical geometry that the toolkit maps onto at least the physical rectangle device on
// screen: positions scale about the screen's top-left corner, sizes by its pixel ratio.
QRect logical_geometry(const QRect& device, const QScreen& screen) {
  const qreal ratio = screen.devicePixelRatio();
  const QPoint origin = screen.geometry().topLeft();
  const QPointF top_left = QPointF(device.topLeft() - origin) / ratio + origin;
  return QRect(QPoint(static_cast<int>(std::floor(top_left.x())),
                      static_cast<int>(std::floor(top_left.y()))),
               QSize(static_cast<int>(std::ceil(device.width() / ratio)),
                     static_cast<int>(std::ceil(device.height() / ratio))));
}

}  // namespace

RegionOverlay::RegionOverlay(QWidget* owner, QImage frozen, const QRect& virtual_screen,
                             Handlers handlers)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool),
      _frozen(std::move(frozen)),
      _handlers(std::move(handlers)) {
  setAttribute(Qt::WA_DeleteOnClose);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setCursor(Qt::CrossCursor);
  setFocusPolicy(Qt::StrongFocus);
  QScreen* screen = screen_at_device_point(virtual_screen.topLeft());
  setScreen(screen);
  setGeometry(logical_geometry(virtual_screen, *screen));
  winId();  // the window exists from here on, so its pointer events can be watched
  windowHandle()->installEventFilter(this);
}

qreal RegionOverlay::device_pixel_ratio() const {
  return windowHandle() ? windowHandle()->devicePixelRatio() : devicePixelRatioF();
}

void RegionOverlay::set_selection(std::optional<QRect> selection) {
  _selection = selection;
  update();
}

void RegionOverlay::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Painted in physical pixels: the frozen picture lands pixel for pixel on the screen.
  const qreal ratio = device_pixel_ratio();
  p.scale(1 / ratio, 1 / ratio);
  const QRectF all(QPointF(0, 0), QSizeF(size()) * ratio);
  p.fillRect(all, Qt::black);  // beyond the picture, should the window be a little larger
  p.drawImage(0, 0, _frozen);
  p.fillRect(all, QColor(0, 0, 0, 77));  // 0.3 of black over the frozen screen
  if (_selection) {
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(*_selection);
  }
}

bool RegionOverlay::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (watched != windowHandle() || (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
                                    type != QEvent::MouseButtonRelease)) {
    return QWidget::eventFilter(watched, event);
  }
  // A closed overlay lives on until its deferred delete; a button released after Escape
  // reaches its window in between and must not end a selection.
  if (!isVisible()) return false;
  const auto* mouse = static_cast<const QMouseEvent*>(event);
  const QPoint at = (mouse->position() * device_pixel_ratio()).toPoint();
  if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton && _handlers.press) {
    _handlers.press(at);
  } else if (type == QEvent::MouseMove && (mouse->buttons() & Qt::LeftButton) && _handlers.drag) {
    _handlers.drag(at);
  } else if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton &&
             _handlers.release) {
    _handlers.release(at);
  }
  return false;
}

void RegionOverlay::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && _handlers.escape) {
    _handlers.escape();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace vexling
