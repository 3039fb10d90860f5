// The stored hotkey, and only it, opens the chat: from another application through the
// global listener, and with the pet's window focused through its own binding as well.
#include <gtest/gtest.h>

#include <QThread>

#include "chat_case.h"
#include "core/user_db.h"
#include "support/temp_dir.h"
#include "util/paths.h"

namespace vexling::e2e {
namespace {

class StoredHotkey : public ChatCase {
 protected:
  // A key that must not open the chat: given the time that the right key needs.
  bool stays_closed(const char* keys) {
    key(keys);
    QThread::msleep(1500);
    return chat_dialogs().isEmpty();
  }
  // fires and does_not_fire are xdotool key names.
  void check(const char* stored, const char* fires, const char* does_not_fire);
};

void StoredHotkey::check(const char* stored, const char* fires, const char* does_not_fire) {
  {
    testing::ScopedEnv env("VEXLING_DATA_DIR", path_to_utf8(data()));
    UserDB db("vexling.db");
    db.update_hotkey(db.get_or_create_user(), stored);
  }
  start();

  ASSERT_TRUE(focus_other_app());
  EXPECT_TRUE(stays_closed(does_not_fire));
  key(fires);
  ASSERT_TRUE(wait_for_chat_dialogs(1)) << app->output();
  EXPECT_TRUE(app->output().find("热键监听启动失败") == std::string::npos) << app->output();
  key("Escape");
  ASSERT_TRUE(wait_for_chat_dialogs(0));

  // With the pet's window focused both bindings see the key; one fresh dialog remains.
  ASSERT_TRUE(focus(window));
  EXPECT_TRUE(stays_closed(does_not_fire));
  key(fires);
  ASSERT_TRUE(wait_for_chat_dialogs(1));
  QThread::msleep(500);
  EXPECT_EQ(chat_dialogs().size(), 1);
}

// A changed hotkey replaces F1 in both bindings.
TEST_P(StoredHotkey, F5) { check("f5", "F5", "F1"); }
// Letter chords compare their modifiers exactly.
TEST_P(StoredHotkey, CtrlQ) { check("ctrl+q", "ctrl+q", "ctrl+shift+q"); }
TEST_P(StoredHotkey, CtrlShiftX) { check("ctrl+shift+x", "ctrl+shift+x", "ctrl+x"); }

// Where no global listener can start, the console says so and the pet's own binding
// still opens the chat while its window has the focus. The program meets the display only
// through the toolkit's -display option, as in a session that offers no DISPLAY to others.
TEST_P(StoredHotkey, WithoutAGlobalListenerTheWindowBindingAloneOpensTheChat) {
  const QString display = session->env().value("DISPLAY");
  start({{"DISPLAY", ""}}, {"sh", "-c", "exec \"$0\" -display " + display});
  ASSERT_TRUE(wait_until(
      [&] {
        return app->output().find("热键监听启动失败，改用窗口内快捷键：") != std::string::npos;
      },
      10000))
      << app->output();
  ASSERT_TRUE(focus_other_app());
  EXPECT_TRUE(stays_closed("F1"));
  ASSERT_TRUE(focus(window));
  key("F1");
  EXPECT_TRUE(wait_for_chat_dialogs(1)) << app->errors();
}

INSTANTIATE_TEST_SUITE_P(Desktop, StoredHotkey, ::testing::Values(false),
                         [](const auto&) { return "NoCompositor"; });

}  // namespace
}  // namespace vexling::e2e
