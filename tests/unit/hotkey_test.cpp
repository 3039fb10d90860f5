/*
 * Checks how a hotkey name becomes a Hotkey and when that Hotkey fires for a given set of held
 * modifiers.
 */
#include <gtest/gtest.h>

#include "core/hotkey.h"

namespace vexling {
namespace {

// Case in the name is ignored, and the text form is normalised. A name outside the offered set,
// such as f13, f0 or the empty string, gives F1 instead of an error.
TEST(Hotkey, ParsesTheOfferedNamesAndFallsBackToF1) {
  struct Case {
    const char* name;
    const char* sequence;
  };
  const Case cases[] = {{"f1", "F1"},
                        {"F5", "F5"},
                        {"f12", "F12"},
                        {"ctrl+q", "Ctrl+Q"},
                        {"Ctrl+Shift+X", "Ctrl+Shift+X"},
                        {"f13", "F1"},
                        {"", "F1"},
                        {"ctrl+w", "F1"},
                        {"f0", "F1"}};
  for (const Case& c : cases) {
    EXPECT_EQ(hotkey_sequence_text(parse_hotkey(c.name)), c.sequence) << c.name;
  }
}

TEST(Hotkey, ChordsNeedExactlyTheirModifiers) {
  const Hotkey q = parse_hotkey("ctrl+q");
  EXPECT_TRUE(hotkey_fires(q, true, false, false, false));
  EXPECT_FALSE(hotkey_fires(q, true, true, false, false));
  EXPECT_FALSE(hotkey_fires(q, false, false, false, false));
  EXPECT_FALSE(hotkey_fires(q, true, false, true, false));
  EXPECT_FALSE(hotkey_fires(q, true, false, false, true));
  EXPECT_TRUE(hotkey_fires(parse_hotkey("ctrl+shift+x"), true, true, false, false));
  // A bare function key is looser than a chord: it still fires while the first two modifiers are
  // held.
  EXPECT_TRUE(hotkey_fires(parse_hotkey("f3"), true, true, true, false));
}

}  // namespace
}  // namespace vexling
