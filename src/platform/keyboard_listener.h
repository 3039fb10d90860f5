#pragma once
// A global keyboard listener: sees key presses on the whole desktop without taking them
// from the focused application, and reports only presses of the one hotkey it waits for.

#include <functional>
#include <memory>

#include "core/hotkey.h"

namespace vexling::platform {

class KeyboardListener {
 public:
  using Trigger = std::function<void()>;

  virtual ~KeyboardListener() = default;
  // Starts watching for the hotkey; on_trigger runs on the listener's own thread for every
  // press of it. Throws std::runtime_error when no global keyboard facility can be used.
  virtual void start(const Hotkey& hotkey, Trigger on_trigger) = 0;
  // Stops watching and ends the listener thread. Safe to call when not started.
  virtual void stop() = 0;
};

// The listener of this desktop (X11 record extension, Windows low-level hook), or one whose
// start fails when the desktop offers neither (e.g. a Wayland-only session).
std::unique_ptr<KeyboardListener> make_keyboard_listener();
std::unique_ptr<KeyboardListener> make_null_keyboard_listener();

}  // namespace vexling::platform
