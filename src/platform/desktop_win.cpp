#include "platform/desktop.h"

#include <QRegion>
#include <QWindow>

namespace vexling::platform {
namespace {

// A frameless translucent Qt window is a layered window with per-pixel alpha: the system
// always blends it, and pixels with alpha 0 already let the pointer through. Qt::Tool
// gives it WS_EX_TOOLWINDOW, which keeps it off the taskbar.
class WinDesktop final : public Desktop {
 public:
  bool compositor_running() const override { return true; }
  // The desktop window manager always composes (Windows 8 and later).
  void watch_compositor(std::function<void(bool)>) override {}
  void set_input_region(QWindow&, const QRegion&) override {}
  void set_shape_region(QWindow& window, const QRegion& region) override {
    window.setMask(to_device_independent(window, region));
  }
  void clear_regions(QWindow& window) override { window.setMask(QRegion()); }
  void hide_from_taskbar(QWindow&) override {}
};

}  // namespace

// The system moves a window only when asked, so the toolkit's position is the real one.
QPoint window_position(const QWindow& window) { return window.position(); }

std::unique_ptr<Desktop> make_desktop() { return std::make_unique<WinDesktop>(); }

}  // namespace vexling::platform
