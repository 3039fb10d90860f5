#include "platform/desktop.h"

#include <QGuiApplication>
#include <QRegion>
#include <QTransform>
#include <QWindow>
#include <cstdlib>
#include <string>
#include <vector>

// Xlib's macros (None, Bool, ...) break Qt headers: it comes after them.
#include <X11/Xlib.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>

namespace vexling::platform {
namespace {

class X11Desktop final : public Desktop {
 public:
  X11Desktop(Display* display, xcb_connection_t* connection)
      : _connection(connection), _screen(DefaultScreen(display)) {}

  bool compositor_running() const override {
    // A compositing manager owns the selection _NET_WM_CM_S<screen> (EWMH).
    const xcb_atom_t atom = intern("_NET_WM_CM_S" + std::to_string(_screen));
    if (atom == XCB_ATOM_NONE) return false;
    auto* reply = xcb_get_selection_owner_reply(
        _connection, xcb_get_selection_owner(_connection, atom), nullptr);
    const bool owned = reply && reply->owner != XCB_WINDOW_NONE;
    std::free(reply);
    return owned;
  }

  void set_input_region(QWindow& window, const QRegion& region) override {
    set_shape(window, region, XCB_SHAPE_SK_INPUT);
  }

  void set_shape_region(QWindow& window, const QRegion& region) override {
    set_shape(window, region, XCB_SHAPE_SK_BOUNDING);
  }

  void hide_from_taskbar(QWindow& window) override {
    // Set on the unmapped window: Qt merges its own states into the existing property when
    // it maps the window. (A client message to the root instead races the window manager's
    // handling of the map request and can leave the window unmanaged and unmapped.)
    const xcb_atom_t states[] = {intern("_NET_WM_STATE_SKIP_TASKBAR"),
                                 intern("_NET_WM_STATE_SKIP_PAGER")};
    xcb_change_property(_connection, XCB_PROP_MODE_APPEND,
                        static_cast<xcb_window_t>(window.winId()), intern("_NET_WM_STATE"),
                        XCB_ATOM_ATOM, 32, 2, states);
    xcb_flush(_connection);
  }

 private:
  void set_shape(QWindow& window, const QRegion& region, xcb_shape_kind_t kind) {
    const auto* shape = xcb_get_extension_data(_connection, &xcb_shape_id);
    if (!shape || !shape->present) return;
    const qreal ratio = window.devicePixelRatio();
    const QRegion native = ratio == 1.0 ? region : QTransform::fromScale(ratio, ratio).map(region);
    std::vector<xcb_rectangle_t> rects;
    for (const QRect& r : native) {
      rects.push_back({static_cast<int16_t>(r.x()), static_cast<int16_t>(r.y()),
                       static_cast<uint16_t>(r.width()), static_cast<uint16_t>(r.height())});
    }
    // No rectangles: nothing shows, nothing meets the pointer.
    xcb_shape_rectangles(_connection, XCB_SHAPE_SO_SET, kind, XCB_CLIP_ORDERING_UNSORTED,
                         static_cast<xcb_window_t>(window.winId()), 0, 0,
                         static_cast<uint32_t>(rects.size()), rects.data());
    xcb_flush(_connection);
  }

  xcb_atom_t intern(const std::string& name) const {
    auto* reply = xcb_intern_atom_reply(
        _connection,
        xcb_intern_atom(_connection, 0, static_cast<uint16_t>(name.size()), name.c_str()), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
  }

  xcb_connection_t* _connection;
  int _screen;
};

}  // namespace

std::unique_ptr<Desktop> make_desktop() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11 || !x11->display() || !x11->connection()) return make_null_desktop();
  return std::make_unique<X11Desktop>(x11->display(), x11->connection());
}

}  // namespace vexling::platform
