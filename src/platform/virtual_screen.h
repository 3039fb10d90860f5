#pragma once
// The virtual screen: the bounding rectangle of all monitors in screen pixels. x and y are
// negative when a monitor lies left of or above the primary one. Needs a QGuiApplication.

#include <QRect>

namespace vexling::platform {

QRect virtual_screen();

}  // namespace vexling::platform
