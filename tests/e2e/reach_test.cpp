// The pet stays reachable and out of the way: screens that change under it, a drag off the
// screen, the remembered position across starts, and quiet mode beside a full-screen window.
#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <optional>
#include <string>

#include "chat_case.h"
#include "util/paths.h"

namespace vexling::e2e {
namespace {

const QString OTHER_APP = QStringLiteral("Event Tester");
// Two monitors side by side on the 1280 x 1024 display; the left one takes the output, so
// that the server's own whole-screen monitor goes away.
const QStringList LEFT_MONITOR{"--setmonitor", "LEFT", "640/170x1024/270+0+0", "screen"};
const QStringList RIGHT_MONITOR{"--setmonitor", "RIGHT", "640/170x1024/270+640+0", "none"};

class ReachCase : public ChatCase {
 protected:
  std::optional<QPoint> where(const QString& w) const {
    const auto g = session->geometry(w);
    return g ? std::optional<QPoint>(QPoint(g->x, g->y)) : std::nullopt;
  }
  bool viewable(const QString& w) const {
    return session->tool("xwininfo", {"-id", w}).out.find("IsViewable") != std::string::npos;
  }
  // Where the window is and what is stored, for a failure's message.
  std::string report() const {
    const auto w = where(window);
    const auto s = stored_position();
    return "window " + (w ? std::to_string(w->x()) + "," + std::to_string(w->y()) : "-") +
           ", stored " + (s ? std::to_string(s->x()) + "," + std::to_string(s->y()) : "-");
  }
  bool window_at(QPoint at) const {
    return wait_until([&] { return where(window) == at; }, 5000);
  }
  // Presses the left button on the pet and moves with it held; one step, so that the
  // window's move is not added twice by a second motion event that the toolkit reads
  // before the window manager has moved the window.
  void press_and_move(QPoint from, QPoint to) const {
    session->tool("xdotool", {"mousemove", "--sync", QString::number(from.x()),
                              QString::number(from.y()), "mousedown", "1", "mousemove", "--sync",
                              QString::number(to.x()), QString::number(to.y())});
  }
  void release() const { session->tool("xdotool", {"mouseup", "1"}); }
  void drag(QPoint from, QPoint to) const {
    press_and_move(from, to);
    release();
  }
  // What the user row holds; none while the database is busy or the column is NULL.
  std::optional<QPoint> stored_position() const {
    try {
      SQLite::Database db(path_to_utf8(data() / "vexling.db"), SQLite::OPEN_READONLY);
      SQLite::Statement row(db, "SELECT pos_x, pos_y FROM user");
      if (row.executeStep() && !row.getColumn(0).isNull() && !row.getColumn(1).isNull()) {
        return QPoint(row.getColumn(0).getInt(), row.getColumn(1).getInt());
      }
    } catch (const SQLite::Exception&) {
    }
    return std::nullopt;
  }
  void write_user(const std::string& sql) const {
    SQLite::Database db(path_to_utf8(data() / "vexling.db"), SQLite::OPEN_READWRITE);
    db.exec(sql);
  }
  // Quits through the close request and waits for the end.
  void quit() {
    ASSERT_TRUE(session->close_window(window));
    ASSERT_TRUE(app->wait_for_exit());
    app.reset();
  }
  // xev, focused and then full screen on the monitor it is on.
  QString full_screen_other_app() {
    if (!focus_other_app()) return {};
    const QString other = session->find_window(OTHER_APP);
    session->tool("wmctrl", {"-i", "-r", other, "-b", "add,fullscreen"});
    return other;
  }
  void leave_full_screen(const QString& other) const {
    session->tool("wmctrl", {"-i", "-r", other, "-b", "remove,fullscreen"});
  }
  // True once the other application fills the monitor that starts at x.
  bool fills_monitor(const QString& other, int x) const {
    return wait_until(
        [&] {
          const auto g = session->geometry(other);
          return g && g->x == x && g->width == 640 && g->height == 1024;
        },
        5000);
  }
};

TEST_P(ReachCase, AMonitorUnpluggedUnderThePetBringsItOntoTheOtherOne) {
  ASSERT_EQ(session->tool("xrandr", LEFT_MONITOR).exit_code, 0);
  ASSERT_EQ(session->tool("xrandr", RIGHT_MONITOR).exit_code, 0);
  start();
  ASSERT_TRUE(window_at({WINDOW_X, WINDOW_Y}));  // on the right monitor

  ASSERT_EQ(session->tool("xrandr", {"--delmonitor", "RIGHT"}).exit_code, 0);
  // The nearest point inside the left monitor: against its right edge, at the same height.
  EXPECT_TRUE(window_at({640 - WINDOW_WIDTH, WINDOW_Y}));
  EXPECT_TRUE(viewable(window));
}

TEST_P(ReachCase, ADragFarOffTheScreenIsUndoneOnReleaseAndTheEndIsStored) {
  start();
  ASSERT_TRUE(window_at({WINDOW_X, WINDOW_Y}));
  // Grabbed low right on the pet's body and taken to the top-left corner: the window
  // follows past the edge while the button is held, and less than 40 x 40 pixels of the
  // picture are left on the screen.
  press_and_move({PET_X + 20, PET_Y + 20}, {0, 0});
  EXPECT_TRUE(wait_until(
      [&] {
        const QPoint at = where(window).value_or(QPoint());
        return at.x() < 0 && at.y() < 0;
      },
      5000))
      << report();
  release();
  EXPECT_TRUE(window_at({0, 0})) << report();
  EXPECT_TRUE(wait_until([&] { return stored_position() == QPoint(0, 0); }, 5000)) << report();

  // A drag that leaves the pet in view stays where it ended.
  drag({PET_X - WINDOW_X, PET_Y - WINDOW_Y}, {PET_X - WINDOW_X + 300, PET_Y - WINDOW_Y + 200});
  EXPECT_TRUE(window_at({300, 200})) << report();
  EXPECT_TRUE(wait_until([&] { return stored_position() == QPoint(300, 200); }, 5000)) << report();
}

TEST_P(ReachCase, TheSecondStartIsWhereTheFirstLeftWhileRememberingIsOn) {
  start();
  drag({PET_X, PET_Y}, {PET_X - 500, PET_Y - 300});
  std::optional<QPoint> left_at;
  ASSERT_TRUE(wait_until(
      [&] { return (left_at = stored_position()).has_value() && left_at == where(window); }, 5000));
  quit();

  start();
  EXPECT_TRUE(window_at(*left_at));
  quit();

  // Off: the start position as always. On again, with a position no screen shows now.
  write_user("UPDATE user SET remember_position = 0");
  start();
  EXPECT_TRUE(window_at({WINDOW_X, WINDOW_Y}));
  quit();
  write_user("UPDATE user SET remember_position = 1, pos_x = 5000, pos_y = -3000");
  start();
  EXPECT_TRUE(window_at({WINDOW_X, WINDOW_Y}));
}

TEST_P(ReachCase, AFullScreenWindowHidesThePetUntilItLeavesFullScreen) {
  start();
  const QString other = full_screen_other_app();
  ASSERT_FALSE(other.isEmpty());
  ASSERT_TRUE(wait_until([&] { return !viewable(window); }, 5000)) << app->errors();

  leave_full_screen(other);
  ASSERT_TRUE(wait_until([&] { return viewable(window); }, 5000));
  EXPECT_TRUE(window_at({WINDOW_X, WINDOW_Y}));
  // Back as it was: still off the taskbar.
  EXPECT_NE(session->tool("xprop", {"-id", window, "_NET_WM_STATE"}).out.find("SKIP_TASKBAR"),
            std::string::npos);
}

TEST_P(ReachCase, AComplaintThroughTheHotkeyWhileHiddenAnswersWhenThePetReturns) {
  start();
  const QString other = full_screen_other_app();
  ASSERT_FALSE(other.isEmpty());
  ASSERT_TRUE(wait_until([&] { return !viewable(window); }, 5000));

  key("F1");
  ASSERT_TRUE(wait_for_chat_dialogs(1)) << app->errors();
  ASSERT_TRUE(focus(chat_dialogs().front()));
  paste("开会开到九点，烦死了");
  key("ctrl+Return");
  ASSERT_TRUE(wait_until([&] { return stored_complaints().size() == 1; }, 10000));
  ASSERT_TRUE(wait_for_chat_dialogs(0));
  // The answer waits, and so does the pet, while the other window is still full screen.
  ASSERT_TRUE(focus(other));
  EXPECT_TRUE(other_windows().isEmpty());
  EXPECT_FALSE(viewable(window));

  leave_full_screen(other);
  ASSERT_TRUE(wait_until([&] { return viewable(window); }, 5000));
  EXPECT_TRUE(wait_until([&] { return other_windows().size() == 1; }, 5000)) << "no bubble";
}

TEST_P(ReachCase, AFullScreenWindowOnTheOtherMonitorLeavesThePetAndQuietModeOffKeepsIt) {
  ASSERT_EQ(session->tool("xrandr", LEFT_MONITOR).exit_code, 0);
  ASSERT_EQ(session->tool("xrandr", RIGHT_MONITOR).exit_code, 0);
  start();
  // xev opens on the left monitor, the pet is on the right one.
  const QString other = full_screen_other_app();
  ASSERT_FALSE(other.isEmpty());
  ASSERT_TRUE(fills_monitor(other, 0));
  // The program has seen the change once its chat dialog, opened afterwards, is up.
  key("F1");
  ASSERT_TRUE(wait_for_chat_dialogs(1));
  EXPECT_TRUE(viewable(window));
  key("Escape");
  ASSERT_TRUE(wait_for_chat_dialogs(0));
  leave_full_screen(other);
  quit();

  // With "全屏时自动隐藏" off the pet stays beside a full-screen window on its own monitor.
  write_user("UPDATE user SET auto_hide_fullscreen = 0");
  start();
  ASSERT_TRUE(focus(other));
  session->tool("wmctrl", {"-i", "-r", other, "-e", "0,700,100,300,200"});
  ASSERT_TRUE(wait_until([&] { return session->geometry(other)->x >= 640; }, 5000));
  session->tool("wmctrl", {"-i", "-r", other, "-b", "add,fullscreen"});
  ASSERT_TRUE(fills_monitor(other, 640));
  key("F1");
  ASSERT_TRUE(wait_for_chat_dialogs(1));
  EXPECT_TRUE(viewable(window));
}

INSTANTIATE_TEST_SUITE_P(Desktop, ReachCase, ::testing::Values(false, true), [](const auto& info) {
  return info.param ? "Compositor" : "NoCompositor";
});

}  // namespace
}  // namespace vexling::e2e
