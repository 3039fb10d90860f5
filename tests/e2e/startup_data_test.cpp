// What start-up and quit do with the data folder, seen from outside: the carried-over
// grudge on screen, the day's summary at quit.
#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QElapsedTimer>
#include <fstream>
#include <iterator>

#include "config.h"
#include "core/daily_summarizer.h"
#include "core/mood_history.h"
#include "core/user_db.h"
#include "desktop_case.h"
#include "support/temp_dir.h"
#include "util/clock.h"
#include "util/paths.h"
#include "vexling_process.h"

namespace vexling::e2e {
namespace {

const QRect PET_SQUARE(WINDOW_X, WINDOW_Y, 160, 160);
const QPoint DESKTOP_SPOT(WINDOW_X - 20, WINDOW_Y - 20);
// The title of the box that says why the program could not start.
const QString FAILED_START = QStringLiteral("Vexling无法启动");

Date days_after(const Date& day, int days) { return civil_from_days(days_from_civil(day) + days); }

class StartupData : public DesktopCase {
 protected:
  // Records one complaint on day with the real components, as an earlier run would have.
  void complain_on(const Date& day, double grudge, bool summarise) {
    vexling::testing::ScopedEnv env("VEXLING_DATA_DIR", path_to_utf8(data()));
    auto clock = std::make_shared<FixedClock>(LocalDateTime{day.year, day.month, day.day, 12});
    UserDB db("vexling.db", clock);
    MoodHistory journal("mood_history.json", clock);
    const std::string user = db.get_or_create_user();
    db.update_complaint(user, "老板又画饼，加班到十点", grudge, level_for_grudge(grudge), {"画饼"});
    journal.add_record("老板又画饼，加班到十点", grudge, level_for_grudge(grudge), {"画饼"});
    if (summarise) DailySummarizer(db, journal).summarize_today(user, day);
    db.close();
  }

  // Height of the pet on the screen as it is now, straight from the server; 0 before the
  // pet is drawn.
  int drawn_pet_height() const {
    const QRect area = PET_SQUARE.united(QRect(DESKTOP_SPOT, QSize(1, 1)));
    const QImage shot = session->grab(area);
    if (shot.isNull()) return 0;
    return drawn_bounds(shot, PET_SQUARE.translated(-area.topLeft()), DESKTOP_SPOT - area.topLeft())
        .height();
  }
  // Height of the pet on the screen once it is drawn.
  int pet_height() const {
    int height = 0;
    wait_until([&] { return (height = drawn_pet_height()) > 0; }, 5000);
    return height;
  }

  void close_window(VexlingProcess& app, const QString& window) {
    ASSERT_TRUE(session->close_window(window));
    ASSERT_TRUE(app.wait_for_exit());
    EXPECT_EQ(app.exit_code(), 0) << app.errors();
  }

  // complaint_count of the day's summary row; -1 without one.
  int summarised_count(const Date& day) const {
    SQLite::Database db(path_to_utf8(data() / "vexling.db"), SQLite::OPEN_READONLY);
    SQLite::Statement row(db, "SELECT complaint_count FROM daily_mood WHERE date = ?");
    row.bind(1, iso_date(day));
    return row.executeStep() ? row.getColumn(0).getInt() : -1;
  }
};

TEST_P(StartupData, ABadDayBeforeShowsTheNextStartAtLevelTenAtOnce) {
  const Date today = PLAIN_DAY;
  int calm_height = 0;
  {
    VexlingProcess calm(*session, data() / "calm", runtime());
    ASSERT_FALSE(calm.wait_for_window().isEmpty()) << calm.errors();
    calm_height = pet_height();
    calm.kill_hard();
  }
  complain_on(days_after(today, -1), 75.0, /*summarise=*/true);
  VexlingProcess app(*session, data(), runtime());
  ASSERT_FALSE(app.wait_for_window().isEmpty()) << app.errors();
  const int first = pet_height();
  // Level 10 draws the pet 85 pixels high instead of 80: larger from the first frame on.
  EXPECT_GT(first, calm_height);
  EXPECT_LE(first, calm_height * 86 / 80 + 1);
  // And no transition follows: every frame for longer than a transition and its pulse take
  // shows the same size.
  QElapsedTimer watched;
  watched.start();
  while (watched.elapsed() < 1200) {
    ASSERT_EQ(drawn_pet_height(), first) << "after " << watched.elapsed() << " ms";
  }
}

TEST_P(StartupData, QuittingSummarisesToday) {
  const Date today = PLAIN_DAY;
  complain_on(today, 40.0, /*summarise=*/false);
  VexlingProcess app(*session, data(), runtime());
  const QString window = app.wait_for_window();
  ASSERT_FALSE(window.isEmpty()) << app.errors();
  close_window(app, window);
  EXPECT_EQ(summarised_count(today), 1);
}

TEST_P(StartupData, QuittingJustAfterMidnightStillSummarisesTheDayThatEnded) {
  // Started in the evening, quit after midnight before the minute's date check: the day that
  // ended has complaints that only the quit can summarise.
  const Date day{2030, 5, 1};
  complain_on(day, 40.0, /*summarise=*/false);
  const auto clock_file = runtime() / "clock";
  std::ofstream(clock_file) << "@2030-05-01 23:00:00\n";
  auto clock = faked_clock_file(clock_file);
  clock["FAKETIME_DONT_FAKE_MONOTONIC"] = "1";  // the event loop's timers keep real time
  VexlingProcess app(*session, data(), runtime(), clock);
  const QString window = app.wait_for_window();
  ASSERT_FALSE(window.isEmpty()) << app.errors();
  std::ofstream(clock_file) << "@2030-05-02 00:00:05\n";  // the start-up is over: midnight passes
  close_window(app, window);
  EXPECT_EQ(summarised_count(day), 1);
}

TEST_P(StartupData, AnUnusableDatabaseEndsStartUpWithAReasonInABoxAndLeavesTheFileAlone) {
  const std::string garbage = "this is not a database";
  {
    std::ofstream file(data() / "vexling.db", std::ios::binary);
    file << garbage;
  }
  VexlingProcess app(*session, data(), runtime());
  // The reason in a box for a user without a terminal: its text, selected and copied.
  QString box;
  ASSERT_TRUE(
      wait_until([&] { return !(box = session->find_window(FAILED_START)).isEmpty(); }, 15000))
      << app.errors();
  EXPECT_NE(app.errors().find("vexling.db"), std::string::npos) << app.errors();
  EXPECT_TRUE(session->find_window(WINDOW_TITLE).isEmpty());
  const Geometry g = session->geometry(box).value();
  std::string copied;
  int line = 0;
  ASSERT_TRUE(wait_until(
      [&] {
        // A click into the text (its first line lies some 10-40 pixels down), then select
        // all and copy.
        const int y = g.y + 10 + (line++ % 4) * 10;
        session->tool("xdotool",
                      {"mousemove", QString::number(g.x + g.width / 2), QString::number(y), "click",
                       "1", "sleep", "0.2", "key", "ctrl+a", "sleep", "0.2", "key", "ctrl+c"});
        copied = session->tool("xclip", {"-o", "-selection", "clipboard"}).out;
        return copied.find("vexling.db") != std::string::npos;
      },
      15000))
      << copied;
  session->tool("xdotool", {"windowactivate", "--sync", box, "key", "Return"});
  ASSERT_TRUE(app.wait_for_exit());
  EXPECT_TRUE(app.exited_normally());
  EXPECT_EQ(app.exit_code(), 1);
  std::ifstream file(data() / "vexling.db", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), garbage);
}

INSTANTIATE_TEST_SUITE_P(Desktop, StartupData, ::testing::Values(false),
                         [](const auto&) { return "NoCompositor"; });

}  // namespace
}  // namespace vexling::e2e
