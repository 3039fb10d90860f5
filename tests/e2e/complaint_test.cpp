// The complaint road as a user walks it: the hotkey from another application, the chat
// dialog, Ctrl+Enter, the bubble, the stored complaint; and the cool-down icon.
#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>

#include <algorithm>
#include <cmath>

#include <QElapsedTimer>
#include <QImage>
#include <QThread>

#include "chat_case.h"
#include "config.h"
#include "core/emotion_analyzer.h"
#include "core/user_db.h"
#include "support/temp_dir.h"
#include "util/clock.h"
#include "util/paths.h"

namespace vexling::e2e {
namespace {

class ComplaintRoad : public ChatCase {
 protected:
  // Opens the chat from the other application and pastes the text into it.
  void open_chat_and_paste(const std::string& text) {
    ASSERT_TRUE(focus_other_app());
    key("F1");
    ASSERT_TRUE(wait_for_chat_dialogs(1)) << app->output() << app->errors();
    ASSERT_TRUE(focus(chat_dialogs().front()));
    paste(text);
  }
  // The line under the chat dialog's text box, where the dialog speaks.
  QImage status_line(const QString& dialog) const {
    const auto g = session->geometry(dialog);
    if (!g) return {};
    return session->screenshot().copy(g->x + 12, g->y + g->height - 28, g->width - 24, 18);
  }
  bool stored(std::size_t count, int timeout_ms = 15000) const {
    return wait_until([&] { return stored_complaints().size() == count; }, timeout_ms);
  }
};

TEST_P(ComplaintRoad, HotkeyFromAnotherAppThenCtrlEnterStoresTheTextExactly) {
  start();
  // Emoji, quotes, an SQL fragment, a tab and a line break inside: all kept as typed.
  const std::string text =
      "老板又让加班😡 '; DROP TABLE user; -- \"引号\"\t制表\n第二行 🧊";
  open_chat_and_paste(text);
  EXPECT_TRUE(other_app_saw("F1")) << "the hotkey was taken from the focused application";
  key("ctrl+Return");

  ASSERT_TRUE(stored(1)) << app->errors();
  EXPECT_EQ(stored_complaints()[0].text, text);
  EXPECT_GT(stored_complaints()[0].grudge, 0.0);
  EXPECT_TRUE(wait_for_chat_dialogs(0));
  EXPECT_TRUE(wait_until([&] { return other_windows().size() == 1; }, 10000)) << "no bubble";

  ASSERT_TRUE(wait_until([&] { return journal().size() == 1; }, 10000));
  const auto record = journal()[0];
  EXPECT_EQ(record["text"], text);
  EXPECT_EQ(record["grudge"].get<double>(), stored_complaints()[0].grudge);
  EXPECT_EQ(record["keywords"].front(), "加班");
}

TEST_P(ComplaintRoad, APastedMebibyteIsStoredAndThePetStaysResponsive) {
  start();
  // As long as a complaint may be.
  const std::string piece = "今天又加班到深夜，烦死了！";
  std::string text;
  while (text.size() + piece.size() <= MAX_COMPLAINT_BYTES) text += piece;
  open_chat_and_paste(text);
  QElapsedTimer taken;
  taken.start();
  key("ctrl+Return");
  ASSERT_TRUE(stored(1, 60000)) << app->errors();
  std::printf("1 MiB complaint stored %lld ms after Ctrl+Enter\n",
              static_cast<long long>(taken.elapsed()));
  EXPECT_EQ(stored_complaints()[0].text, text);
  ASSERT_TRUE(wait_until([&] { return journal().size() == 1; }, 10000));
  EXPECT_EQ(journal()[0]["text"], text);

  // Still answering: the hotkey opens the chat again.
  ASSERT_TRUE(wait_for_chat_dialogs(0, 30000));
  ASSERT_TRUE(focus_other_app());
  key("F1");
  EXPECT_TRUE(wait_for_chat_dialogs(1));
}

TEST_P(ComplaintRoad, ALockedDatabaseChangesNothingAndTheRetryRecordsOnce) {
  start();
  const std::string text = "加班加到崩溃";
  open_chat_and_paste(text);
  {
    // Another process holds the database's write lock for longer than the busy time-out.
    SQLite::Database holder(path_to_utf8(data() / "vexling.db"), SQLite::OPEN_READWRITE);
    holder.exec("BEGIN EXCLUSIVE");
    const QString dialog = chat_dialogs().front();
    const QImage quiet = status_line(dialog);
    key("ctrl+Return");
    // The dialog says it is saving while it waits for the lock.
    EXPECT_TRUE(wait_until([&] { return status_line(dialog) != quiet; }, 5000));
    ASSERT_TRUE(wait_until(
        [&] { return app->errors().find("database is locked") != std::string::npos; }, 15000))
        << app->errors();
    EXPECT_EQ(chat_dialogs().size(), 1);
    holder.exec("COMMIT");
  }
  EXPECT_TRUE(stored_complaints().empty());
  EXPECT_TRUE(journal().empty()) << journal().dump();
  SQLite::Database db(path_to_utf8(data() / "vexling.db"), SQLite::OPEN_READONLY);
  EXPECT_EQ(db.execAndGet("SELECT total_complaints FROM user").getInt(), 0);

  // The dialog kept the text: submitting again without typing stores it, scored once.
  ASSERT_TRUE(focus(chat_dialogs().front()));
  key("ctrl+Return");
  ASSERT_TRUE(stored(1)) << app->errors();
  EXPECT_EQ(stored_complaints()[0].text, text);
  const double multiplier = db.execAndGet("SELECT grudge_speed_multiplier FROM user").getDouble();
  const double once = std::min(EmotionAnalyzer().score(text) * multiplier, 100.0);
  EXPECT_DOUBLE_EQ(stored_complaints()[0].grudge, once);
  EXPECT_TRUE(wait_for_chat_dialogs(0));
  ASSERT_TRUE(wait_until([&] { return journal().size() == 1; }, 10000));
  EXPECT_EQ(journal()[0]["grudge"].get<double>(), std::round(once * 10) / 10);
  EXPECT_EQ(db.execAndGet("SELECT total_complaints FROM user").getInt(), 1);
}

TEST_P(ComplaintRoad, APasteOverOneMebibyteIsRefusedWithTheLimitMessageAndStoresNothing) {
  start();
  std::string text;
  while (text.size() < (1u << 20)) text += "a";
  text += "b";  // one byte over
  open_chat_and_paste(text);
  const QString dialog = chat_dialogs().front();
  QImage settled = status_line(dialog);
  ASSERT_TRUE(wait_until(
      [&] {
        const QImage now = status_line(dialog);
        const bool same = now == settled;
        settled = now;
        return same;
      },
      10000));
  key("ctrl+Return");
  EXPECT_TRUE(wait_until([&] { return status_line(dialog) != settled; }, 10000)) << "no message";
  EXPECT_EQ(chat_dialogs().size(), 1);
  EXPECT_TRUE(stored_complaints().empty());
  EXPECT_TRUE(journal().empty());
}

TEST_P(ComplaintRoad, AClickOnSendWithNothingTypedLeavesTheKeyboardInTheTextBox) {
  start();
  ASSERT_TRUE(focus_other_app());
  key("F1");
  ASSERT_TRUE(wait_for_chat_dialogs(1)) << app->errors();
  const QString dialog = chat_dialogs().front();
  ASSERT_TRUE(focus(dialog));
  const auto g = session->geometry(dialog);
  ASSERT_TRUE(g);
  // "发送" fills the right end of the input row.
  session->tool("xdotool", {"mousemove", QString::number(g->x + g->width - 20),
                            QString::number(g->y + g->height - 40), "click", "1"});
  EXPECT_EQ(chat_dialogs().size(), 1);
  // Pasted and sent without clicking the text box first: it still had the keyboard.
  paste("焦点还在");
  key("ctrl+Return");
  ASSERT_TRUE(stored(1)) << app->errors();
  EXPECT_EQ(stored_complaints()[0].text, "焦点还在");
}

TEST_P(ComplaintRoad, TheCoolDownIconTakesThePetBackToLevelZero) {
  {
    // Yesterday peaked at 75, so today starts at 10.
    testing::ScopedEnv env("VEXLING_DATA_DIR", path_to_utf8(data()));
    const Date yesterday = civil_from_days(days_from_civil(PLAIN_DAY) - 1);
    auto clock = std::make_shared<FixedClock>(
        LocalDateTime{yesterday.year, yesterday.month, yesterday.day, 12, 0, 0});
    UserDB db("vexling.db", clock);
    const std::string user = db.get_or_create_user();
    db.update_complaint(user, "气死了", 75.0, 80, {"气死"});
    db.daily_summarize(user, "", yesterday);
  }
  start();
  const QImage at_ten = pet_face();

  ASSERT_TRUE(click_icon(COOL_DOWN_ICON));
  ASSERT_TRUE(wait_until([&] { return journal().size() == 1; }, 10000)) << app->errors();
  EXPECT_EQ(journal()[0]["type"], "reset");
  SQLite::Database db(path_to_utf8(data() / "vexling.db"), SQLite::OPEN_READONLY);
  EXPECT_EQ(db.execAndGet("SELECT total_resets FROM user").getInt(), 1);
  EXPECT_EQ(db.execAndGet("SELECT current_grudge FROM user").getDouble(), 0.0);

  // The face of level 0 replaces that of level 10.
  EXPECT_TRUE(wait_until([&] { return pet_face() != at_ten; }, 10000));
}

INSTANTIATE_TEST_SUITE_P(Desktop, ComplaintRoad, ::testing::Values(false),
                         [](const auto&) { return "NoCompositor"; });

}  // namespace
}  // namespace vexling::e2e
