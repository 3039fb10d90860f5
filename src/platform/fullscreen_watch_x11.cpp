#include "platform/fullscreen_watch.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>
#include <QObject>
#include <QRect>
#include <QTimer>
#include <QWindow>
#include <cstdlib>
#include <string>

// Xlib's macros (None, Bool, ...) break Qt headers: it comes after them.
#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace vexling::platform {
namespace {

// Replies are freed by this holder; a request that failed gives an empty one (its error is
// taken here, so it never reaches the toolkit's error handler).
template <class Reply>
struct Owned {
  Reply* reply = nullptr;
  ~Owned() { std::free(reply); }
  Reply* operator->() const { return reply; }
  explicit operator bool() const { return reply != nullptr; }
};

// The window a structure event is about.
template <class Event>
xcb_window_t window_of(const xcb_generic_event_t* event) {
  return reinterpret_cast<const Event*>(event)->window;
}

template <class Reply, class Cookie, class Get>
Owned<Reply> ask(xcb_connection_t* c, Cookie cookie, Get get) {
  xcb_generic_error_t* error = nullptr;
  Owned<Reply> owned{get(c, cookie, &error)};
  std::free(error);
  return owned;
}

// Watches the active window (EWMH _NET_ACTIVE_WINDOW on the root) and its _NET_WM_STATE,
// geometry and mapping, over the toolkit's own connection: the events come through its event
// loop, and the answer is worked out in a later turn of that loop.
class X11FullscreenWatch final : public FullscreenWatch, public QAbstractNativeEventFilter {
 public:
  X11FullscreenWatch(xcb_connection_t* connection, xcb_window_t root)
      : _c(connection), _root(root) {}

  ~X11FullscreenWatch() override {
    if (!_started) return;
    QCoreApplication::instance()->removeNativeEventFilter(this);
    select(_tracked, XCB_EVENT_MASK_NO_EVENT);
  }

  bool start(QWindow& pet, Changed on_change) override {
    _active = intern("_NET_ACTIVE_WINDOW");
    _state = intern("_NET_WM_STATE");
    _fullscreen_atom = intern("_NET_WM_STATE_FULLSCREEN");
    if (!_active || !_state || !_fullscreen_atom) return false;
    _pet = &pet;
    _on_change = std::move(on_change);
    // Added to what the toolkit already selects on the root.
    const auto attributes = ask<xcb_get_window_attributes_reply_t>(
        _c, xcb_get_window_attributes(_c, _root), xcb_get_window_attributes_reply);
    if (!attributes) return false;
    select(_root, attributes->your_event_mask | XCB_EVENT_MASK_PROPERTY_CHANGE);
    QCoreApplication::instance()->installNativeEventFilter(this);
    _started = true;
    follow_active_window();
    schedule();
    return true;
  }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    switch (event->response_type & 0x7f) {
      case XCB_PROPERTY_NOTIFY: {
        const auto* e = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (e->window == _root && e->atom == _active) {
          follow_active_window();
          schedule();
        } else if (e->window == _tracked && e->atom == _state) {
          schedule();
        }
        break;
      }
      case XCB_CONFIGURE_NOTIFY:
        if (window_of<xcb_configure_notify_event_t>(event) == _tracked) schedule();
        break;
      case XCB_MAP_NOTIFY:
        if (window_of<xcb_map_notify_event_t>(event) == _tracked) schedule();
        break;
      case XCB_UNMAP_NOTIFY:
        if (window_of<xcb_unmap_notify_event_t>(event) == _tracked) schedule();
        break;
      case XCB_DESTROY_NOTIFY:
        if (window_of<xcb_destroy_notify_event_t>(event) == _tracked) {
          _tracked = XCB_WINDOW_NONE;
          schedule();
        }
        break;
      default:
        break;
    }
    return false;  // the toolkit sees every event as before
  }

 private:
  xcb_atom_t intern(const std::string& name) const {
    const auto reply = ask<xcb_intern_atom_reply_t>(
        _c, xcb_intern_atom(_c, 0, static_cast<uint16_t>(name.size()), name.c_str()),
        xcb_intern_atom_reply);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  }

  void select(xcb_window_t window, uint32_t mask) const {
    if (window == XCB_WINDOW_NONE) return;
    // Checked: the window may be gone already.
    std::free(xcb_request_check(
        _c, xcb_change_window_attributes_checked(_c, window, XCB_CW_EVENT_MASK, &mask)));
  }

  static bool own_window(xcb_window_t window) {
    for (QWindow* w : QGuiApplication::allWindows()) {
      if (w->handle() != nullptr && static_cast<xcb_window_t>(w->winId()) == window) return true;
    }
    return false;
  }

  // Tracks the active window unless none is active or it is one of this program's: the
  // full-screen window stays behind the pet's dialog and stays the one that counts.
  void follow_active_window() {
    const auto reply = ask<xcb_get_property_reply_t>(
        _c, xcb_get_property(_c, 0, _root, _active, XCB_ATOM_WINDOW, 0, 1), xcb_get_property_reply);
    if (!reply || xcb_get_property_value_length(reply.reply) < 4) return;
    const xcb_window_t active =
        *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.reply));
    if (active == XCB_WINDOW_NONE || active == _tracked || own_window(active)) return;
    select(_tracked, XCB_EVENT_MASK_NO_EVENT);
    _tracked = active;
    select(_tracked, XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY);
  }

  void schedule() {
    if (_pending) return;
    _pending = true;
    QTimer::singleShot(0, &_context, [this] {
      _pending = false;
      const bool fullscreen = tracked_covers_pet();
      if (fullscreen == _fullscreen) return;
      _fullscreen = fullscreen;
      _on_change(fullscreen);
    });
  }

  // The window's rectangle on the root, empty when it cannot be read.
  QRect root_rect(xcb_window_t window) const {
    const auto geometry =
        ask<xcb_get_geometry_reply_t>(_c, xcb_get_geometry(_c, window), xcb_get_geometry_reply);
    const auto origin = ask<xcb_translate_coordinates_reply_t>(
        _c, xcb_translate_coordinates(_c, window, _root, 0, 0), xcb_translate_coordinates_reply);
    if (!geometry || !origin) return {};
    return {origin->dst_x, origin->dst_y, geometry->width, geometry->height};
  }

  bool tracked_covers_pet() const {
    if (_tracked == XCB_WINDOW_NONE) return false;
    const auto attributes = ask<xcb_get_window_attributes_reply_t>(
        _c, xcb_get_window_attributes(_c, _tracked), xcb_get_window_attributes_reply);
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) return false;
    const auto states = ask<xcb_get_property_reply_t>(
        _c, xcb_get_property(_c, 0, _tracked, _state, XCB_ATOM_ATOM, 0, 64),
        xcb_get_property_reply);
    if (!states) return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(states.reply));
    const int count = xcb_get_property_value_length(states.reply) / 4;
    bool fullscreen = false;
    for (int i = 0; i < count; ++i) fullscreen = fullscreen || atoms[i] == _fullscreen_atom;
    // The pet's screen is the one its window's centre is on; a full-screen window covers it.
    const QRect pet = root_rect(static_cast<xcb_window_t>(_pet->winId()));
    return fullscreen && !pet.isEmpty() && root_rect(_tracked).contains(pet.center());
  }

  xcb_connection_t* _c;
  xcb_window_t _root;
  xcb_atom_t _active = XCB_ATOM_NONE;
  xcb_atom_t _state = XCB_ATOM_NONE;
  xcb_atom_t _fullscreen_atom = XCB_ATOM_NONE;
  QWindow* _pet = nullptr;
  Changed _on_change;
  xcb_window_t _tracked = XCB_WINDOW_NONE;
  bool _started = false;
  bool _pending = false;
  bool _fullscreen = false;
  QObject _context;  // queued answers go with the watch
};

}  // namespace

std::unique_ptr<FullscreenWatch> make_fullscreen_watch() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11 || !x11->display() || !x11->connection()) return make_null_fullscreen_watch();
  return std::make_unique<X11FullscreenWatch>(
      x11->connection(), static_cast<xcb_window_t>(DefaultRootWindow(x11->display())));
}

}  // namespace vexling::platform
