#include "core/hotkey.h"

#include <algorithm>
#include <cctype>

namespace vexling {

Hotkey parse_hotkey(std::string_view name) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower == "ctrl+q") return {0, 'q', true, false};
  if (lower == "ctrl+shift+x") return {0, 'x', true, true};
  for (int n = 1; n <= 12; ++n) {
    if (lower == std::string("f").append(std::to_string(n))) return {n, 0, false, false};
  }
  return {};
}

std::string hotkey_sequence_text(const Hotkey& hotkey) {
  // Appending, not "F" + std::to_string(...): GCC 12 at -O3 reports a false -Wrestrict for
  // the insert at the front that the latter does.
  if (hotkey.function_key > 0) return std::string("F").append(std::to_string(hotkey.function_key));
  std::string text = hotkey.ctrl ? "Ctrl+" : "";
  if (hotkey.shift) text += "Shift+";
  text += static_cast<char>(std::toupper(static_cast<unsigned char>(hotkey.letter)));
  return text;
}

bool hotkey_fires(const Hotkey& hotkey, bool ctrl, bool shift, bool alt, bool super) {
  if (hotkey.function_key > 0) return true;
  return ctrl == hotkey.ctrl && shift == hotkey.shift && !alt && !super;
}

}  // namespace vexling
