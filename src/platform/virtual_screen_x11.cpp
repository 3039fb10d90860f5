#include <QGuiApplication>
#include <cstdlib>

#include "platform/virtual_screen.h"

// Xlib's macros (None, Bool, ...) break Qt headers: it comes after them.
#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace vexling::platform {

QRect virtual_screen() {
  // The root window spans every monitor, in physical pixels. The toolkit's screen sizes are
  // rounded to logical pixels and cannot give that back exactly at fractional scale factors.
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11 || !x11->display() || !x11->connection()) return screens_device_bounds();
  xcb_connection_t* c = x11->connection();
  const auto root = static_cast<xcb_window_t>(DefaultRootWindow(x11->display()));
  xcb_get_geometry_reply_t* reply = xcb_get_geometry_reply(c, xcb_get_geometry(c, root), nullptr);
  if (reply == nullptr) return screens_device_bounds();
  const QRect all(0, 0, reply->width, reply->height);
  std::free(reply);
  return all;
}

}  // namespace vexling::platform
