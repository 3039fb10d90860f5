#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QRegion>
#include <QScreen>
#include <QWindow>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/desktop.h"

// Xlib's macros (None, Bool, ...) break Qt headers: it comes after them.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>

namespace vexling::platform {
namespace {

QNativeInterface::QX11Application* x11_application() {
  return qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
}

xcb_atom_t intern(xcb_connection_t* connection, const std::string& name) {
  auto* reply = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.c_str()),
      nullptr);
  const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return atom;
}

// The wire form of an XFixes selection event, as it reaches the toolkit's event loop.
struct SelectionNotifyWire {
  uint8_t response_type;
  uint8_t subtype;
  uint16_t sequence;
  uint32_t window;
  uint32_t owner;
  uint32_t selection;
};

class X11Desktop final : public Desktop, private QAbstractNativeEventFilter {
 public:
  X11Desktop(Display* display, xcb_connection_t* connection)
      : _display(display),
        _connection(connection),
        _screen(DefaultScreen(display)),
        _compositor_selection(intern(connection, "_NET_WM_CM_S" + std::to_string(_screen))) {}

  ~X11Desktop() override {
    if (_watching && QCoreApplication::instance()) {
      QCoreApplication::instance()->removeNativeEventFilter(this);
    }
  }

  bool compositor_running() const override {
    // A compositing manager owns the selection _NET_WM_CM_S<screen> (EWMH).
    if (_compositor_selection == XCB_ATOM_NONE) return false;
    auto* reply = xcb_get_selection_owner_reply(
        _connection, xcb_get_selection_owner(_connection, _compositor_selection), nullptr);
    const bool owned = reply && reply->owner != XCB_WINDOW_NONE;
    std::free(reply);
    return owned;
  }

  void watch_compositor(std::function<void(bool)> on_change) override {
    int error_base = 0;
    int major = 5;
    int minor = 0;
    if (_compositor_selection == XCB_ATOM_NONE ||
        !XFixesQueryExtension(_display, &_xfixes_event_base, &error_base) ||
        !XFixesQueryVersion(_display, &major, &minor)) {
      return;
    }
    _on_compositor_change = std::move(on_change);
    // A new owner, and an owner that goes away (window destroyed or client gone).
    XFixesSelectSelectionInput(_display, RootWindow(_display, _screen), _compositor_selection,
                               XFixesSetSelectionOwnerNotifyMask |
                                   XFixesSelectionWindowDestroyNotifyMask |
                                   XFixesSelectionClientCloseNotifyMask);
    XFlush(_display);
    if (!_watching) QCoreApplication::instance()->installNativeEventFilter(this);
    _watching = true;
  }

  void set_input_region(QWindow& window, const QRegion& region) override {
    set_shape(window, region, XCB_SHAPE_SK_INPUT);
  }

  void set_shape_region(QWindow& window, const QRegion& region) override {
    set_shape(window, region, XCB_SHAPE_SK_BOUNDING);
  }

  void clear_regions(QWindow& window) override {
    if (!shape_present()) return;
    for (const xcb_shape_kind_t kind : {XCB_SHAPE_SK_BOUNDING, XCB_SHAPE_SK_INPUT}) {
      xcb_shape_mask(_connection, XCB_SHAPE_SO_SET, kind, static_cast<xcb_window_t>(window.winId()),
                     0, 0, XCB_PIXMAP_NONE);
    }
    xcb_flush(_connection);
  }

  void hide_from_taskbar(QWindow& window) override {
    // Set on the unmapped window: Qt merges its own states into the existing property when
    // it maps the window. (A client message to the root instead races the window manager's
    // handling of the map request and can leave the window unmanaged and unmapped.)
    const xcb_atom_t states[] = {intern(_connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                                 intern(_connection, "_NET_WM_STATE_SKIP_PAGER")};
    xcb_change_property(_connection, XCB_PROP_MODE_APPEND,
                        static_cast<xcb_window_t>(window.winId()),
                        intern(_connection, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 2, states);
    xcb_flush(_connection);
  }

 private:
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t" || !_on_compositor_change) return false;
    const auto* event = static_cast<const SelectionNotifyWire*>(message);
    if ((event->response_type & 0x7f) != _xfixes_event_base + XFixesSelectionNotify ||
        event->selection != _compositor_selection) {
      return false;
    }
    // Asked again rather than read from the event: a later owner may already have come.
    _on_compositor_change(compositor_running());
    return false;
  }

  bool shape_present() const {
    const auto* shape = xcb_get_extension_data(_connection, &xcb_shape_id);
    return shape && shape->present;
  }

  void set_shape(QWindow& window, const QRegion& region, xcb_shape_kind_t kind) {
    if (!shape_present()) return;
    std::vector<xcb_rectangle_t> rects;
    for (const QRect& r : region) {
      rects.push_back({static_cast<int16_t>(r.x()), static_cast<int16_t>(r.y()),
                       static_cast<uint16_t>(r.width()), static_cast<uint16_t>(r.height())});
    }
    // No rectangles: nothing shows, nothing meets the pointer.
    xcb_shape_rectangles(_connection, XCB_SHAPE_SO_SET, kind, XCB_CLIP_ORDERING_UNSORTED,
                         static_cast<xcb_window_t>(window.winId()), 0, 0,
                         static_cast<uint32_t>(rects.size()), rects.data());
    xcb_flush(_connection);
  }

  Display* _display;
  xcb_connection_t* _connection;
  int _screen;
  xcb_atom_t _compositor_selection;
  int _xfixes_event_base = 0;
  bool _watching = false;
  std::function<void(bool)> _on_compositor_change;
};

// A position in the screen's device pixels in device-independent pixels: the toolkit keeps
// each screen's top-left corner and scales what lies right of and below it.
QPoint from_device_pixels(QPoint native, const QWindow& window) {
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect logical = screen->geometry();
    const qreal ratio = screen->devicePixelRatio();
    if (QRect(logical.topLeft(), logical.size() * ratio).contains(native)) {
      return logical.topLeft() + (native - logical.topLeft()) / ratio;
    }
  }
  const QScreen* screen = window.screen();
  const QPoint origin = screen ? screen->geometry().topLeft() : QPoint();
  return origin + (native - origin) / window.devicePixelRatio();
}

}  // namespace

QPoint window_position(const QWindow& window) {
  auto* x11 = x11_application();
  if (!x11 || !x11->connection() || !x11->display() || window.handle() == nullptr) {
    return window.position();
  }
  xcb_connection_t* connection = x11->connection();
  auto* reply = xcb_translate_coordinates_reply(
      connection,
      xcb_translate_coordinates(connection, static_cast<xcb_window_t>(window.winId()),
                                DefaultRootWindow(x11->display()), 0, 0),
      nullptr);
  if (reply == nullptr) return window.position();
  const QPoint native(reply->dst_x, reply->dst_y);
  std::free(reply);
  return from_device_pixels(native, window);
}

std::unique_ptr<Desktop> make_desktop() {
  auto* x11 = x11_application();
  if (!x11 || !x11->display() || !x11->connection()) return make_null_desktop();
  return std::make_unique<X11Desktop>(x11->display(), x11->connection());
}

}  // namespace vexling::platform
