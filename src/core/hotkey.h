#pragma once
// The chat hotkey: a function key, or one of the two letter chords the settings offer.

#include <string>
#include <string_view>

namespace vexling {

struct Hotkey {
  int function_key = 1;  // 1..12 for F1..F12; 0 for a letter chord
  char letter = 0;       // 'q' or 'x' for a chord
  bool ctrl = false;
  bool shift = false;

  friend bool operator==(const Hotkey&, const Hotkey&) = default;
};

// "f1".."f12", "ctrl+q" and "ctrl+shift+x", in any case; any other name is F1.
Hotkey parse_hotkey(std::string_view name);

// The key-sequence text of the window binding: "F5", "Ctrl+Q", "Ctrl+Shift+X".
std::string hotkey_sequence_text(const Hotkey& hotkey);

// Whether a press of the hotkey's key with these modifiers held fires it. Function keys
// fire whatever modifiers are held; a chord needs exactly its own (Ctrl+Q does not fire on
// Ctrl+Shift+Q or Ctrl+Alt+Q).
bool hotkey_fires(const Hotkey& hotkey, bool ctrl, bool shift, bool alt, bool super);

}  // namespace vexling
