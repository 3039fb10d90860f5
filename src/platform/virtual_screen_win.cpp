#include "platform/virtual_screen.h"

#include <windows.h>

#include <QGuiApplication>

namespace vexling::platform {

QRect virtual_screen() {
  // The system's figures describe the desktop the windows platform draws on; another toolkit
  // platform (offscreen, minimal) has screens of its own, and the overlay and the grabs must
  // agree with those.
  if (QGuiApplication::platformName() != QLatin1String("windows")) return screens_device_bounds();
  const int x = GetSystemMetrics(SM_XVIRTUALSCREEN);   // 76
  const int y = GetSystemMetrics(SM_YVIRTUALSCREEN);   // 77
  const int w = GetSystemMetrics(SM_CXVIRTUALSCREEN);  // 78
  const int h = GetSystemMetrics(SM_CYVIRTUALSCREEN);  // 79
  return QRect(x, y, w, h);
}

}  // namespace vexling::platform
