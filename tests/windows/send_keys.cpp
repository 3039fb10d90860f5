/*
 * Builds the presses and releases of a chord as one list and hands it to SendInput in a single
 * call, so other input cannot slip in between.
 */
#include "send_keys.h"

namespace vexling::testing {

bool send_chord(const std::vector<WORD>& keys) {
  std::vector<INPUT> events;
  auto add = [&events](WORD vk, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    events.push_back(input);
  };
  for (WORD vk : keys) add(vk, false);
  // Ctrl+Q becomes Ctrl down, Q down, Q up, Ctrl up.
  for (auto it = keys.rbegin(); it != keys.rend(); ++it) add(*it, true);
  return SendInput(static_cast<UINT>(events.size()), events.data(), sizeof(INPUT)) == events.size();
}

}  // namespace vexling::testing
