#include "platform/virtual_screen.h"

#include <windows.h>

namespace vexling::platform {

QRect virtual_screen() {
  const int x = GetSystemMetrics(SM_XVIRTUALSCREEN);   // 76
  const int y = GetSystemMetrics(SM_YVIRTUALSCREEN);   // 77
  const int w = GetSystemMetrics(SM_CXVIRTUALSCREEN);  // 78
  const int h = GetSystemMetrics(SM_CYVIRTUALSCREEN);  // 79
  return QRect(x, y, w, h);
}

}  // namespace vexling::platform
