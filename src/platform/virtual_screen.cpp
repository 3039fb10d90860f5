/*
 * Scales each screen's logical size by its device pixel ratio, keeps its top-left corner, and
 * unites the results; without screens the union is null.
 */
#include "platform/virtual_screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSizeF>

namespace vexling::platform {

QRect device_geometry(const QScreen& screen) {
  const QRect logical = screen.geometry();
  return QRect(logical.topLeft(), (QSizeF(logical.size()) * screen.devicePixelRatio()).toSize());
}

QRect screens_device_bounds() {
  QRect all;
  for (const QScreen* screen : QGuiApplication::screens()) all |= device_geometry(*screen);
  return all;
}

}  // namespace vexling::platform
