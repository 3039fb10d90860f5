#pragma once
// Key presses through SendInput, the way a keyboard makes them.

#include <windows.h>

#include <vector>

namespace vexling::testing {

// Presses the keys (virtual-key codes) in order and releases them in reverse, as a chord is
// typed: {VK_CONTROL, 'Q'} is Ctrl+Q. False when the system did not take every event.
bool send_chord(const std::vector<WORD>& keys);

}  // namespace vexling::testing
