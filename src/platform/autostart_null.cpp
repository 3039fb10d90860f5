/*
 * Stands in for a session autostart facility with one stateless object, created on the first call
 * of null_autostart and owned by that function, not by the caller.
 */
#include "platform/autostart.h"

namespace vexling::platform {
namespace {

class NullAutostart final : public Autostart {
 public:
  bool available() const override { return false; }
  bool enabled() const override { return false; }
  std::error_code set_enabled(bool) override {
    return std::make_error_code(std::errc::operation_not_supported);
  }
};

}  // namespace

Autostart& null_autostart() {
  static NullAutostart instance;
  return instance;
}

}  // namespace vexling::platform
