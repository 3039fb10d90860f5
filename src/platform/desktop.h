#pragma once
// What the window system offers a shaped, see-through top-level window.

#include <QPoint>
#include <functional>
#include <memory>

class QRegion;
class QWindow;

namespace vexling::platform {

class Desktop {
 public:
  virtual ~Desktop() = default;
  // True when a compositor blends translucent windows with what lies beneath, so pixels
  // with alpha 0 show the desktop. Without one they show black and the window needs a
  // shape mask instead.
  virtual bool compositor_running() const = 0;
  // Runs on_change(running) on the GUI thread whenever a compositor starts or stops while
  // the program runs; nothing where that cannot be followed.
  virtual void watch_compositor(std::function<void(bool running)> on_change) = 0;
  // The pointer meets the window only inside region (window pixels on the screen, that is
  // device pixels); elsewhere it reaches whatever lies beneath. The window's look is
  // unchanged.
  virtual void set_input_region(QWindow& window, const QRegion& region) = 0;
  // Only the pixels inside region (device pixels) show (the desktop shows elsewhere) and
  // meet the pointer; edges are hard. For a desktop without a compositor.
  virtual void set_shape_region(QWindow& window, const QRegion& region) = 0;
  // Removes both regions: the whole window shows and meets the pointer again.
  virtual void clear_regions(QWindow& window) = 0;
  // Keeps the window off the taskbar and the pager; call it before the window is first
  // shown (the window system reads such hints when the window is mapped).
  virtual void hide_from_taskbar(QWindow& window) = 0;
};

// Where the top-left corner of the window's contents is on the screen now, asked from the
// window system (device-independent pixels). The toolkit's cached position of a freshly
// mapped frameless window is not reliable under reparenting window managers: it can read
// (0, 0) for the whole run while the window is elsewhere.
QPoint window_position(const QWindow& window);

// A region in the window's device pixels as the smallest region of device-independent
// pixels that covers it (what QWindow::setMask takes).
QRegion to_device_independent(const QWindow& window, const QRegion& device_region);

// The desktop of the window system the application runs on; the null desktop where none of
// the supported ones is in use (offscreen tests, Wayland).
std::unique_ptr<Desktop> make_desktop();
// No compositor, and neither input regions nor taskbar hints.
std::unique_ptr<Desktop> make_null_desktop();

}  // namespace vexling::platform
