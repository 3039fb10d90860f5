#include "ui/region_overlay.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>

namespace vexling {

RegionOverlay::RegionOverlay(QWidget* owner, QImage frozen, const QRect& virtual_screen,
                             Handlers handlers)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool),
      _frozen(std::move(frozen)),
      _origin(virtual_screen.topLeft()),
      _handlers(std::move(handlers)) {
  setAttribute(Qt::WA_DeleteOnClose);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setCursor(Qt::CrossCursor);
  setFocusPolicy(Qt::StrongFocus);
  setGeometry(virtual_screen);
}

void RegionOverlay::set_selection(std::optional<QRect> selection) {
  _selection = selection;
  update();
}

void RegionOverlay::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(0, 0, _frozen);
  p.fillRect(rect(), QColor(0, 0, 0, 77));  // 0.3 of black over the frozen screen
  if (_selection) {
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(*_selection);
  }
}

QPoint RegionOverlay::overlay_pos(const QMouseEvent* event) const {
  return event->globalPosition().toPoint() - _origin;
}

void RegionOverlay::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && _handlers.press) _handlers.press(overlay_pos(event));
}

void RegionOverlay::mouseMoveEvent(QMouseEvent* event) {
  if ((event->buttons() & Qt::LeftButton) && _handlers.drag) _handlers.drag(overlay_pos(event));
}

void RegionOverlay::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && _handlers.release) {
    _handlers.release(overlay_pos(event));
  }
}

void RegionOverlay::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && _handlers.escape) {
    _handlers.escape();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace vexling
