/*
 * A listener that can be made and stopped freely; the missing keyboard facility surfaces only when
 * start throws.
 */
#include <stdexcept>

#include "platform/keyboard_listener.h"

namespace vexling::platform {

namespace {

class NullKeyboardListener final : public KeyboardListener {
 public:
  void start(const Hotkey&, Trigger) override {
    throw std::runtime_error("no global keyboard facility on this desktop");
  }
  // Nothing to end, since start never gets as far as a thread.
  void stop() override {}
};

}  // namespace

std::unique_ptr<KeyboardListener> make_null_keyboard_listener() {
  return std::make_unique<NullKeyboardListener>();
}

}  // namespace vexling::platform
