#include "ui/screen_fit.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace vexling {

QRect fit_into(QRect window, const QRect& available) {
  if (available.isEmpty() || available.contains(window)) return window;
  // Right and bottom first, so a window larger than the area keeps its top-left visible.
  window.moveRight(std::min(window.right(), available.right()));
  window.moveBottom(std::min(window.bottom(), available.bottom()));
  window.moveLeft(std::max(window.left(), available.left()));
  window.moveTop(std::max(window.top(), available.top()));
  return window;
}

QRect available_area_at(QPoint point) {
  const QScreen* screen = QGuiApplication::screenAt(point);
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->availableGeometry() : QRect();
}

}  // namespace vexling
