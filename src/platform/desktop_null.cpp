/*
 * A fallback desktop that can only cut a window to a hard-edged shape through Qt's mask, together
 * with the conversion from device pixels which that mask needs.
 */
#include <QRegion>
#include <QWindow>
#include <cmath>

#include "platform/desktop.h"

namespace vexling::platform {
namespace {

class NullDesktop final : public Desktop {
 public:
  bool compositor_running() const override { return false; }
  void watch_compositor(std::function<void(bool)>) override {}
  void set_input_region(QWindow&, const QRegion&) override {}
  void set_shape_region(QWindow& window, const QRegion& region) override {
    window.setMask(to_device_independent(window, region));
  }
  // Setting an empty region takes the mask away.
  void clear_regions(QWindow& window) override { window.setMask(QRegion()); }
  void hide_from_taskbar(QWindow&) override {}
};

}  // namespace

QRegion to_device_independent(const QWindow& window, const QRegion& region) {
  const qreal ratio = window.devicePixelRatio();
  if (ratio == 1.0) return region;
  QRegion scaled;
  for (const QRect& r : region) {
    // Edges are rounded outwards so that no covered pixel is lost. right() and bottom() are
    // inclusive, hence the + 1 and - 1: at ratio 1.5, columns 1 to 3 become floor(0.67) = 0 to
    // ceil(2.67) - 1 = 2.
    scaled += QRect(QPoint(int(std::floor(r.left() / ratio)), int(std::floor(r.top() / ratio))),
                    QPoint(int(std::ceil((r.right() + 1) / ratio)) - 1,
                           int(std::ceil((r.bottom() + 1) / ratio)) - 1));
  }
  return scaled;
}

std::unique_ptr<Desktop> make_null_desktop() { return std::make_unique<NullDesktop>(); }

}  // namespace vexling::platform
