// Global hotkey on X11 through the RECORD extension: it observes key events of all clients
// without grabbing them, so the key still reaches the focused application.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/record.h>
#include <X11/keysym.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/keyboard_listener.h"

namespace vexling::platform {

namespace {

KeySym target_keysym(const Hotkey& hotkey) {
  if (hotkey.function_key > 0) return XK_F1 + static_cast<KeySym>(hotkey.function_key - 1);
  return hotkey.letter == 'x' ? XK_x : XK_q;
}

class X11KeyboardListener final : public KeyboardListener {
 public:
  ~X11KeyboardListener() override { stop(); }

  void start(const Hotkey& hotkey, Trigger on_trigger) override {
    stop();
    _hotkey = hotkey;
    _trigger = std::move(on_trigger);
    // Two connections: the data one blocks inside XRecordEnableContext on the listener
    // thread; the control one creates and later disables the context from this thread.
    _control = XOpenDisplay(nullptr);
    _data = XOpenDisplay(nullptr);
    int major = 0, minor = 0;
    if (_control == nullptr || _data == nullptr || !XRecordQueryVersion(_control, &major, &minor)) {
      close_displays();
      throw std::runtime_error("X11 record extension not available");
    }
    _keycodes = keycodes_of(target_keysym(hotkey));
    XRecordRange* range = XRecordAllocRange();
    if (range == nullptr) {
      close_displays();
      throw std::runtime_error("cannot allocate an X11 record range");
    }
    range->device_events.first = KeyPress;
    range->device_events.last = KeyPress;
    XRecordClientSpec clients = XRecordAllClients;
    _context = XRecordCreateContext(_control, 0, &clients, 1, &range, 1);
    XFree(range);
    if (_context == 0) {
      close_displays();
      throw std::runtime_error("cannot create an X11 record context");
    }
    XSync(_control, False);
    XSynchronize(_data, True);
    _listening = _finished = false;
    _thread = std::thread([this] {
      XRecordEnableContext(_data, _context, &X11KeyboardListener::on_event,
                           reinterpret_cast<XPointer>(this));
      std::lock_guard lock(_mutex);
      _finished = true;
      _changed.notify_all();
    });
    // Returns once the server delivers to the context, so a key pressed from now on counts.
    std::unique_lock lock(_mutex);
    _changed.wait_for(lock, std::chrono::seconds(2), [this] { return _listening || _finished; });
    if (_finished) {
      lock.unlock();
      stop();
      throw std::runtime_error("cannot enable the X11 record context");
    }
  }

  void stop() override {
    if (_context != 0) {
      // A disable that reaches the server before the thread's enable does nothing: repeat it
      // until the thread has left XRecordEnableContext.
      std::unique_lock lock(_mutex);
      while (!_finished) {
        lock.unlock();
        XRecordDisableContext(_control, _context);
        XSync(_control, False);
        lock.lock();
        _changed.wait_for(lock, std::chrono::milliseconds(50), [this] { return _finished; });
      }
      lock.unlock();
      _thread.join();
      XRecordFreeContext(_control, _context);
      _context = 0;
    }
    close_displays();
  }

 private:
  // Every keycode whose unshifted or shifted symbol is the target, so the comparison is by
  // key symbol whatever the keyboard layout puts where.
  std::vector<unsigned> keycodes_of(KeySym target) const {
    int min_code = 0, max_code = 0;
    XDisplayKeycodes(_control, &min_code, &max_code);
    std::vector<unsigned> codes;
    for (int code = min_code; code <= max_code; ++code) {
      for (int level = 0; level < 2; ++level) {
        const KeySym sym = XkbKeycodeToKeysym(_control, static_cast<KeyCode>(code), 0, level);
        if (sym == target) {
          codes.push_back(static_cast<unsigned>(code));
          break;
        }
      }
    }
    return codes;
  }

  static void on_event(XPointer closure, XRecordInterceptData* data) {
    auto* self = reinterpret_cast<X11KeyboardListener*>(closure);
    if (data->category == XRecordStartOfData) {
      std::lock_guard lock(self->_mutex);
      self->_listening = true;
      self->_changed.notify_all();
    } else if (data->category == XRecordFromServer && data->data_len * 4 >= sizeof(xEvent)) {
      const auto* event = reinterpret_cast<const xEvent*>(data->data);
      if ((event->u.u.type & 0x7f) == KeyPress) self->on_press(event);
    }
    XRecordFreeData(data);
  }

  // Only the hotkey is looked at; no other key is kept or passed on.
  void on_press(const xEvent* event) {
    const unsigned code = event->u.u.detail;
    bool ours = false;
    for (unsigned c : _keycodes) ours = ours || c == code;
    if (!ours) return;
    const unsigned state = event->u.keyButtonPointer.state;
    if (hotkey_fires(_hotkey, state & ControlMask, state & ShiftMask, state & Mod1Mask,
                     state & Mod4Mask)) {
      _trigger();
    }
  }

  void close_displays() {
    if (_data != nullptr) XCloseDisplay(_data);
    if (_control != nullptr) XCloseDisplay(_control);
    _data = _control = nullptr;
  }

  Hotkey _hotkey;
  Trigger _trigger;
  Display* _control = nullptr;
  Display* _data = nullptr;
  XRecordContext _context = 0;
  std::vector<unsigned> _keycodes;
  std::thread _thread;
  std::mutex _mutex;
  std::condition_variable _changed;
  bool _listening = false;  // the server has started delivering to the context
  bool _finished = false;   // the thread has left XRecordEnableContext
};

}  // namespace

std::unique_ptr<KeyboardListener> make_keyboard_listener() {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') return make_null_keyboard_listener();
  return std::make_unique<X11KeyboardListener>();
}

}  // namespace vexling::platform
