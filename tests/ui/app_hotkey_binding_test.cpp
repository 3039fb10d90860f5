// The chat hotkey's two bindings: the main window's shortcut and the global listener, here a
// fake that records what it was asked and lets the test press the key from another thread.
#include "app/hotkey_binding.h"

#include <gtest/gtest.h>

#include <QKeySequence>
#include <QShortcut>
#include <QThread>
#include <QWidget>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/keyboard_listener.h"
#include "ui/ui_test_support.h"

namespace vexling {
namespace {

// What the listeners were asked, in order: "start F5", "stop F1".
struct ListenerLog {
  std::vector<std::string> calls;
  platform::KeyboardListener::Trigger trigger;  // the running listener's
  bool refuse = false;                          // start throws, as without a global facility
};

class FakeListener : public platform::KeyboardListener {
 public:
  explicit FakeListener(ListenerLog& log) : _log(log) {}
  void start(const Hotkey& hotkey, Trigger on_trigger) override {
    _key = "F" + std::to_string(hotkey.function_key);
    if (_log.refuse) throw std::runtime_error("no keyboard hook");
    _log.calls.push_back("start " + _key);
    _log.trigger = std::move(on_trigger);
  }
  void stop() override { _log.calls.push_back("stop " + _key); }

 private:
  ListenerLog& _log;
  std::string _key;
};

class HotkeyBindingTest : public ::testing::Test {
 protected:
  HotkeyBindingTest()
      : binding(
            window, [this] { triggers.push_back(QThread::currentThread()); },
            [this] { return std::make_unique<FakeListener>(log); }) {}

  QList<QShortcut*> shortcuts() const { return window.findChildren<QShortcut*>(); }

  QWidget window;
  ListenerLog log;
  std::vector<QThread*> triggers;  // the thread each trigger ran on
  HotkeyBinding binding;
};

TEST_F(HotkeyBindingTest, AnotherKeyReplacesTheShortcutAndStopsTheOldListenerFirst) {
  binding.set("f1");
  binding.set("f5");
  ASSERT_EQ(shortcuts().size(), 1);
  EXPECT_EQ(shortcuts()[0]->key(), QKeySequence(Qt::Key_F5));
  EXPECT_EQ(log.calls, (std::vector<std::string>{"start F1", "stop F1", "start F5"}));
  EXPECT_TRUE(binding.listening());

  binding.stop_listener();
  binding.stop_listener();  // nothing left to stop
  EXPECT_EQ(log.calls.back(), "stop F5");
  EXPECT_EQ(log.calls.size(), 4u);
  EXPECT_FALSE(binding.listening());
}

TEST_F(HotkeyBindingTest, BothBindingsTriggerOnTheGuiThread) {
  binding.set("f5");
  ASSERT_TRUE(log.trigger);
  std::thread([&] { log.trigger(); }).join();  // the listener's own thread
  EXPECT_TRUE(triggers.empty());               // queued, not run there
  ASSERT_TRUE(testing::run_until([&] { return triggers.size() == 1; }));
  emit shortcuts()[0]->activated();
  ASSERT_EQ(triggers.size(), 2u);
  EXPECT_EQ(triggers[0], QThread::currentThread());
  EXPECT_EQ(triggers[1], QThread::currentThread());
}

TEST_F(HotkeyBindingTest, WithoutAGlobalListenerTheShortcutAloneServesAndSaysSo) {
  log.refuse = true;
  ::testing::internal::CaptureStdout();
  binding.set("f2");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "热键监听启动失败，改用窗口内快捷键：no keyboard hook\n");
  EXPECT_FALSE(binding.listening());
  ASSERT_EQ(shortcuts().size(), 1);
  EXPECT_EQ(shortcuts()[0]->key(), QKeySequence(Qt::Key_F2));
  emit shortcuts()[0]->activated();
  EXPECT_EQ(triggers.size(), 1u);
}

}  // namespace
}  // namespace vexling
