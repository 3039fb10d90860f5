// The profile through a real desktop with a tray host: the first-run questionnaire, the tray
// icon and its menu, the settings dialog and a hotkey changed there, and quitting from the
// tray.
#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QStandardPaths>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "chat_case.h"
#include "core/record.h"
#include "util/clock.h"
#include "util/paths.h"

namespace vexling::e2e {
namespace {

const QString QUESTIONNAIRE = QStringLiteral("Vexling - 初始设置");
const QString SETTINGS = QStringLiteral("Vexling - 设置");
// trayer's strip at the top right of the 1280 x 1024 screen.
const QRect TRAY_STRIP(1280 - 100, 0, 100, 24);
// Inside the settings window: the hotkey menu as the page opens; the save button once the
// page is scrolled to its end by a click on the scroll bar below its handle.
const QPoint HOTKEY_MENU(163, 410), SCROLL_TO_END(434, 512), SAVE_BUTTON(214, 484);

std::string read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class ProfileOnDesktop : public ChatCase {
 protected:
  ProfileOnDesktop() { seed_onboarded_user = false; }  // first start: the questionnaire opens
  void SetUp() override {
    ChatCase::SetUp();
    if (IsSkipped()) return;
    if (QStandardPaths::findExecutable("trayer").isEmpty()) GTEST_SKIP() << "trayer is missing";
    _tray_host = std::make_unique<QProcess>();
    _tray_host->setProcessEnvironment(session->env());
    _tray_host->start("trayer", {"--edge", "top", "--align", "right", "--widthtype", "pixel",
                                 "--width", "100", "--height", "24"});
    ASSERT_TRUE(_tray_host->waitForStarted(10000));
    std::filesystem::create_directories(temp());
  }
  void TearDown() override {
    app.reset();
    if (_tray_host) {
      _tray_host->kill();
      _tray_host->waitForFinished(3000);
    }
  }

  std::filesystem::path temp() const { return runtime() / "tmp"; }
  std::filesystem::path icon_file() const { return temp() / "vexling.ico"; }
  void start_app(const QString& clock = PLAIN_DAY_CLOCK) {
    auto env = faked_clock(clock);
    env["TMPDIR"] = QString::fromStdString(path_to_utf8(temp()));
    start(env);
  }

  // The middle of the program's icon in the tray, once it is drawn there.
  std::optional<QPoint> tray_icon() const {
    std::optional<QPoint> found;
    wait_until(
        [&] {
          const QImage shot = session->screenshot();
          QRect reds;
          for (int y = TRAY_STRIP.top(); y <= TRAY_STRIP.bottom() && !shot.isNull(); ++y) {
            for (int x = TRAY_STRIP.left(); x <= TRAY_STRIP.right(); ++x) {
              const QColor c = shot.pixelColor(x, y);
              if (c.red() > 220 && c.green() < 130 && c.blue() < 130) reds |= QRect(x, y, 1, 1);
            }
          }
          if (reds.width() >= 10 && reds.height() >= 10) found = reds.center();
          return found.has_value();
        },
        20000);
    return found;
  }
  void click(int x, int y) const {
    session->tool("xdotool",
                  {"mousemove", "--sync", QString::number(x), QString::number(y), "click", "1"});
  }
  // Opens the tray menu and picks its entry at index by keyboard; false when no menu opened.
  bool choose_in_tray(QPoint icon, int index) const {
    const QStringList before = program_windows();
    session->tool("xdotool", {"mousemove", "--sync", QString::number(icon.x()),
                              QString::number(icon.y()), "click", "3"});
    if (!wait_for_new_window(before)) return false;
    QStringList keys{"key", "--delay", "100"};
    for (int i = 0; i <= index; ++i) keys << "Down";
    keys << "Return";
    session->tool("xdotool", keys);
    return true;
  }
  // Presses keys in the focused window and waits until it looks different and then settles.
  bool press_and_settle(const QString& window, const QStringList& keys) const {
    const auto area = [&] {
      const auto g = session->geometry(window);
      return g ? session->screenshot().copy(g->x, g->y, g->width, g->height) : QImage();
    };
    const QImage before = area();
    session->tool("xdotool", QStringList{"key", "--delay", "100"} + keys);
    QImage now;
    if (!wait_until([&] { return (now = area()) != before; }, 10000)) return false;
    return wait_until(
        [&] {
          const QImage next = area();
          const bool same = next == now;
          now = next;
          return same;
        },
        10000);
  }
  // The stored profile; empty while the database is busy or not written yet.
  Record user() const {
    try {
      SQLite::Database db(path_to_utf8(data() / "vexling.db"), SQLite::OPEN_READONLY);
      SQLite::Statement row(db,
                            "SELECT is_onboarded, has_nodule, daily_complaint_frequency, "
                            "stress_level, grudge_speed_multiplier, hotkey FROM user");
      if (row.executeStep()) {
        return {{"is_onboarded", row.getColumn(0).getInt64()},
                {"has_nodule", row.getColumn(1).getInt64()},
                {"daily_freq", row.getColumn(2).getInt64()},
                {"stress_level", row.getColumn(3).getInt64()},
                {"multiplier", row.getColumn(4).getDouble()},
                {"hotkey", row.getColumn(5).getString()}};
      }
    } catch (const SQLite::Exception&) {
    }
    return {};
  }

  int summarised_on_the_plain_day() const {
    SQLite::Database db(path_to_utf8(data() / "vexling.db"), SQLite::OPEN_READONLY);
    SQLite::Statement row(db, "SELECT complaint_count FROM daily_mood WHERE date = ?");
    row.bind(1, iso_date(PLAIN_DAY));
    return row.executeStep() ? row.getColumn(0).getInt() : -1;
  }

 private:
  std::unique_ptr<QProcess> _tray_host;
};

TEST_P(ProfileOnDesktop, QuestionnaireTraySettingsHotkeyAndQuit) {
  start_app();

  // First start: the questionnaire opens by itself; the first answer of each question.
  QString questionnaire;
  ASSERT_TRUE(wait_until(
      [&] { return !(questionnaire = session->find_window(QUESTIONNAIRE)).isEmpty(); }, 15000))
      << app->errors();
  ASSERT_TRUE(focus(questionnaire));
  for (int page = 0; page < 4; ++page) {
    ASSERT_TRUE(press_and_settle(questionnaire, {"Tab", "space"})) << "page " << page;
  }
  session->tool("xdotool", {"key", "Tab", "space"});  // "开始使用 🎉"
  ASSERT_TRUE(wait_until([&] { return user().integer("is_onboarded") == 1; }, 10000))
      << app->errors();
  const Record answered = user();
  EXPECT_EQ(answered.integer("has_nodule"), 1);
  EXPECT_EQ(answered.integer("daily_freq"), 1);
  EXPECT_EQ(answered.integer("stress_level"), 4);
  EXPECT_DOUBLE_EQ(answered.real("multiplier"), 1.6);
  EXPECT_TRUE(wait_until([&] { return session->find_window(QUESTIONNAIRE).isEmpty(); }, 10000));

  const auto icon = tray_icon();
  ASSERT_TRUE(icon) << "no icon in the tray";
  ASSERT_TRUE(std::filesystem::exists(icon_file()));

  // "设置" (after "求助热线") opens the settings; F5 is the fifth entry of the hotkey menu.
  ASSERT_TRUE(choose_in_tray(*icon, 1));
  QString settings;
  ASSERT_TRUE(
      wait_until([&] { return !(settings = session->find_window(SETTINGS)).isEmpty(); }, 15000));
  ASSERT_TRUE(focus(settings));
  const auto frame = session->geometry(settings);
  ASSERT_TRUE(frame);
  const QStringList before_list = program_windows();
  click(frame->x + HOTKEY_MENU.x(), frame->y + HOTKEY_MENU.y());
  ASSERT_TRUE(wait_for_new_window(before_list)) << "the hotkey menu's list did not open";
  session->tool("xdotool", {"key", "--delay", "100", "Down", "Down", "Down", "Down", "Return"});
  click(frame->x + SCROLL_TO_END.x(), frame->y + SCROLL_TO_END.y());
  click(frame->x + SAVE_BUTTON.x(), frame->y + SAVE_BUTTON.y());
  ASSERT_TRUE(wait_until([&] { return user().text("hotkey") == "f5"; }, 10000)) << app->errors();
  EXPECT_TRUE(wait_until([&] { return session->find_window(SETTINGS).isEmpty(); }, 10000));

  // From another application F5 now opens the chat, and F1 no longer does.
  ASSERT_TRUE(focus_other_app());
  ASSERT_NO_FATAL_FAILURE(wrong_then_right("F1", "F5"));
  paste("加班到半夜");
  key("ctrl+Return");
  ASSERT_TRUE(wait_until([&] { return stored_complaints().size() == 1; }, 10000));

  // The tray's "退出" runs the quit order: the day is summarised and the status is 0.
  ASSERT_TRUE(choose_in_tray(*icon, 2));
  ASSERT_TRUE(app->wait_for_exit(20000));
  EXPECT_TRUE(app->exited_normally());
  EXPECT_EQ(app->exit_code(), 0) << app->errors();
  EXPECT_EQ(summarised_on_the_plain_day(), 1);

  // The second start asks nothing and reuses the icon file as it is. It runs on a pay day:
  // the day's greeting comes 2 s after start, well after the questionnaire would have.
  const auto icon_time = std::filesystem::last_write_time(icon_file());
  const std::string icon_bytes = read_file(icon_file());
  start_app(QStringLiteral("@2026-03-15 10:00:00"));
  ASSERT_TRUE(tray_icon()) << "no icon in the tray on the second start";
  ASSERT_TRUE(wait_until(
      [&] {
        return !session->tool("xdotool", {"search", "--onlyvisible", "--name", "发薪日"})
                    .out.empty();
      },
      10000))
      << "no greeting on a pay day";
  EXPECT_TRUE(session->find_window(QUESTIONNAIRE).isEmpty());
  EXPECT_EQ(std::filesystem::last_write_time(icon_file()), icon_time);
  EXPECT_EQ(read_file(icon_file()), icon_bytes);
}

INSTANTIATE_TEST_SUITE_P(Desktop, ProfileOnDesktop, ::testing::Values(false),
                         [](const auto&) { return "NoCompositor"; });

}  // namespace
}  // namespace vexling::e2e
