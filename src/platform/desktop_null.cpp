#include "platform/desktop.h"

#include <QRegion>
#include <QWindow>

namespace vexling::platform {
namespace {

class NullDesktop final : public Desktop {
 public:
  bool compositor_running() const override { return false; }
  void set_input_region(QWindow&, const QRegion&) override {}
  void set_shape_region(QWindow& window, const QRegion& region) override { window.setMask(region); }
  void hide_from_taskbar(QWindow&) override {}
};

}  // namespace

std::unique_ptr<Desktop> make_null_desktop() { return std::make_unique<NullDesktop>(); }

}  // namespace vexling::platform
