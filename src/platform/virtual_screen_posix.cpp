/*
 * Unites the toolkit's logical screen rectangles as they are, applying no device pixel ratio.
 */
#include "platform/virtual_screen.h"

#include <QGuiApplication>
#include <QScreen>

namespace vexling::platform {

QRect virtual_screen() {
  QRect all;
  for (const QScreen* screen : QGuiApplication::screens()) all |= screen->geometry();
  return all;
}

}  // namespace vexling::platform
