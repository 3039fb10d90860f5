#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/keyboard_listener.h"
#include "support/temp_dir.h"
#include "support/xvfb.h"

namespace vexling {
namespace {

using namespace std::chrono_literals;

// The counter once it reached at least (a sign that the keys got that far; up to 5 s) and then
// no event arrived for 300 ms (at most about 3 s).
int settled(const std::atomic<int>& counter, int at_least) {
  for (int i = 0; counter < at_least && i < 250; ++i) std::this_thread::sleep_for(20ms);
  int last = counter;
  for (int quiet = 0, i = 0; quiet < 15 && i < 150; ++i) {
    std::this_thread::sleep_for(20ms);
    quiet = counter == last ? quiet + 1 : 0;
    last = counter;
  }
  return last;
}

class KeyboardListenerTest : public ::testing::Test {
 protected:
  void press(const std::string& keys) {
    ASSERT_EQ(testing::run_on_display(_x.display(), "xdotool key --delay 20 " + keys), 0);
  }
  testing::Xvfb _x;
  testing::ScopedEnv _display{"DISPLAY", _x.display()};
};

TEST_F(KeyboardListenerTest, FiresOnlyForItsKeyAndStops) {
  auto listener = platform::make_keyboard_listener();
  std::atomic<int> fired{0};
  listener->start(parse_hotkey("f5"), [&] { ++fired; });
  press("F1 a F6 F5");
  EXPECT_EQ(settled(fired, 1), 1);
  press("ctrl+F5");  // a function key fires whatever modifiers are held
  EXPECT_EQ(settled(fired, 2), 2);
  listener->stop();
  // A second listener on the same key sees this F5: the stopped one has had it too.
  auto witness = platform::make_keyboard_listener();
  std::atomic<int> seen{0};
  witness->start(parse_hotkey("f5"), [&] { ++seen; });
  press("F5");
  EXPECT_EQ(settled(seen, 1), 1);
  EXPECT_EQ(settled(fired, 2), 2);
  witness->stop();
}

TEST_F(KeyboardListenerTest, ChordsCompareModifiersExactly) {
  struct Case {
    const char* hotkey;
    const char* keys;
    int fires;
  };
  const Case cases[] = {
      {"ctrl+q", "ctrl+q", 1},
      {"ctrl+q", "ctrl+shift+q", 0},
      {"ctrl+q", "q", 0},
      {"ctrl+q", "ctrl+alt+q", 0},
      {"ctrl+shift+x", "ctrl+shift+x", 1},
      {"ctrl+shift+x", "ctrl+x", 0},
      {"Ctrl+Shift+X", "ctrl+shift+x", 1},
  };
  for (const Case& c : cases) {
    auto listener = platform::make_keyboard_listener();
    std::atomic<int> fired{0};
    listener->start(parse_hotkey(c.hotkey), [&] { ++fired; });
    press(c.keys);
    // A marker chord that always fires for ctrl+q / ctrl+shift+x tells us the keys arrived.
    press(parse_hotkey(c.hotkey).shift ? "ctrl+shift+x" : "ctrl+q");
    EXPECT_EQ(settled(fired, c.fires + 1), c.fires + 1) << c.hotkey << " with " << c.keys;
    listener->stop();
  }
}

TEST_F(KeyboardListenerTest, StoppingRightAfterStartingReturnsAndTheNextStartListens) {
  // A program that quits right after start-up stops the listener before its thread is
  // listening; the stop must not wait for that thread forever.
  auto listener = platform::make_keyboard_listener();
  for (int i = 0; i < 100; ++i) {
    listener->start(parse_hotkey("f5"), [] {});
    listener->stop();
  }
  std::atomic<int> fired{0};
  listener->start(parse_hotkey("f5"), [&] { ++fired; });
  press("F5");
  EXPECT_EQ(settled(fired, 1), 1);
}

TEST(KeyboardListener, WithoutADisplayStartFails) {
  testing::ScopedEnv display("DISPLAY", "");
  auto listener = platform::make_keyboard_listener();
  EXPECT_THROW(listener->start(parse_hotkey("f1"), [] {}), std::runtime_error);
  listener->stop();  // harmless when never started
}

}  // namespace
}  // namespace vexling
