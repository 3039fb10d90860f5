// The stored hotkey, and only it, opens the chat: from another application through the
// global listener, and with the pet's window focused through its own binding as well.
#include <gtest/gtest.h>

#include "chat_case.h"
#include "core/user_db.h"
#include "support/temp_dir.h"
#include "util/paths.h"

namespace vexling::e2e {
namespace {

class StoredHotkey : public ChatCase {
 protected:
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
  ASSERT_NO_FATAL_FAILURE(wrong_then_right(does_not_fire, fires));
  EXPECT_TRUE(app->output().find("热键监听启动失败") == std::string::npos) << app->output();
  key("Escape");
  ASSERT_TRUE(wait_for_chat_dialogs(0));

  // With the pet's window focused both bindings see the key and each shows the chat afresh;
  // one dialog remains.
  ASSERT_TRUE(focus(window));
  ASSERT_NO_FATAL_FAILURE(wrong_then_right(does_not_fire, fires, 2));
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
  // F1 in another application, then with the pet focused: only the second opens the chat.
  ASSERT_TRUE(focus_other_app());
  key("F1");
  ASSERT_TRUE(focus(window));
  key("F1");
  EXPECT_TRUE(wait_for_chat_dialogs(1)) << app->errors();
  EXPECT_FALSE(wait_until([&] { return chat_dialogs_made() > 1; }, 300));
}

INSTANTIATE_TEST_SUITE_P(Desktop, StoredHotkey, ::testing::Values(false),
                         [](const auto&) { return "NoCompositor"; });

}  // namespace
}  // namespace vexling::e2e
