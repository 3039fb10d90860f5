#pragma once
// What the window system offers a shaped, see-through top-level window.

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
  // The pointer meets the window only inside region (window coordinates, device-independent
  // pixels); elsewhere it reaches whatever lies beneath. The window's look is unchanged.
  virtual void set_input_region(QWindow& window, const QRegion& region) = 0;
  // Only the pixels inside region show (the desktop shows elsewhere) and meet the pointer;
  // edges are hard. For a desktop without a compositor.
  virtual void set_shape_region(QWindow& window, const QRegion& region) = 0;
  // Keeps the window off the taskbar and the pager; call it before the window is first
  // shown (the window system reads such hints when the window is mapped).
  virtual void hide_from_taskbar(QWindow& window) = 0;
};

// The desktop of the window system the application runs on; the null desktop where none of
// the supported ones is in use (offscreen tests, Wayland).
std::unique_ptr<Desktop> make_desktop();
// No compositor, and neither input regions nor taskbar hints.
std::unique_ptr<Desktop> make_null_desktop();

}  // namespace vexling::platform
