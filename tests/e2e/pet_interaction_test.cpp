// Pointer work on the pet, as a user does it: hover, drag, the right-click menu.
#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include "desktop_case.h"
#include "util/clock.h"
#include "vexling_process.h"

namespace vexling::e2e {
namespace {

// The icon column right of the pet, and the second icon's centre in it.
const QRect ICON_COLUMN(WINDOW_X + 165, WINDOW_Y, 45, 160);
const QPoint ICON(WINDOW_X + 186, WINDOW_Y + 61);
const QPoint DESKTOP_SPOT(WINDOW_X - 20, WINDOW_Y - 20);

QStringList moves(QPoint from, QPoint to) {
  // Several steps with the button held, as a hand moves.
  QStringList args;
  for (int i = 1; i <= 5; ++i) {
    const QPoint at = from + (to - from) * i / 5;
    args << "mousemove" << QString::number(at.x()) << QString::number(at.y()) << "sleep"
         << "0.05";
  }
  return args;
}

class PetInteraction : public DesktopCase {
 protected:
  void SetUp() override {
    DesktopCase::SetUp();
    if (IsSkipped()) return;
    app = std::make_unique<VexlingProcess>(*session, data(), runtime());
    window = app->wait_for_window();
    ASSERT_FALSE(window.isEmpty()) << app->errors();
  }
  Geometry geometry() const { return session->geometry(window).value_or(Geometry{}); }
  void drag(QPoint from, QPoint to) {
    session->tool("xdotool",
                  QStringList{"mousemove", QString::number(from.x()), QString::number(from.y()),
                              "sleep", "0.3", "mousedown", "1"} +
                      moves(from, to) + QStringList{"mouseup", "1"});
  }
  // Whether the icon column is drawn, with the window moved by moved from its first place.
  bool icons_shown(QPoint moved = {}) const {
    const QImage shot = session->screenshot();
    return !drawn_bounds(shot, ICON_COLUMN.translated(moved), DESKTOP_SPOT).isEmpty();
  }

  std::unique_ptr<VexlingProcess> app;
  QString window;
};

TEST_P(PetInteraction, HoveringThePetShowsTheIconBar) {
  // Drawn, and without its bar before the pointer comes.
  ASSERT_TRUE(wait_until(
      [&] {
        return session->grab(QRect(PET_X, PET_Y, 1, 1)).pixel(0, 0) !=
               session->grab(QRect(DESKTOP_SPOT, QSize(1, 1))).pixel(0, 0);
      },
      5000));
  EXPECT_FALSE(icons_shown());
  const QPoint outside(PET_X - 150, PET_Y + 150);
  for (int round = 0; round < 2; ++round) {
    // Qt drops a move to the very spot it saw last, so each round ends a little apart.
    const QPoint pet(PET_X + 3 * round, PET_Y + 2 * round);
    session->tool("xdotool", moves(outside, pet));
    EXPECT_TRUE(wait_until([&] { return icons_shown(); }, 5000)) << "round " << round;
    // Leaving the pet for the bare desktop hides the bar again (after its short delay).
    session->tool("xdotool", moves(pet, outside));
    EXPECT_TRUE(wait_until([&] { return !icons_shown(); }, 5000)) << "round " << round;
  }
}

TEST_P(PetInteraction, DraggingThePetMovesTheWindowButDraggingAnIconDoesNot) {
  drag({PET_X, PET_Y}, {PET_X + 50, PET_Y + 40});
  ASSERT_TRUE(wait_until([&] { return geometry().x == WINDOW_X + 50; }, 5000));
  EXPECT_EQ(geometry().y, WINDOW_Y + 40);
  EXPECT_EQ(geometry().width, WINDOW_WIDTH);

  // From the pet (hover shows the icons) straight onto an icon, then a drag from there.
  const QPoint pet(PET_X + 50, PET_Y + 40), icon = ICON + QPoint(50, 40);
  session->tool("xdotool", {"mousemove", QString::number(pet.x()), QString::number(pet.y())});
  ASSERT_TRUE(wait_until([&] { return icons_shown({50, 40}); }, 5000));
  session->tool("xdotool", moves(pet, icon));
  drag(icon, icon + QPoint(60, 60));
  // Then the pet by (30, 20): once that moved the window, the drag on the icon has been
  // handled too, and the window moved by this one's offset only.
  drag(pet, pet + QPoint(30, 20));
  EXPECT_TRUE(wait_until(
      [&] { return geometry().x == WINDOW_X + 80 && geometry().y == WINDOW_Y + 60; }, 5000))
      << geometry().x << "," << geometry().y;
}

TEST_P(PetInteraction, QuitFromTheMenuEndsWithStatusZeroAndTheDatabaseClosed) {
  ASSERT_TRUE(choose_in_pet_menu({"Up", "Return"}));  // the last entry, "退出"
  ASSERT_TRUE(app->wait_for_exit());
  EXPECT_TRUE(app->exited_normally());
  EXPECT_EQ(app->exit_code(), 0) << app->errors();

  // Closed cleanly: the write-ahead log was folded into the file and removed.
  const auto db_file = data() / "vexling.db";
  EXPECT_FALSE(std::filesystem::exists(data() / "vexling.db-wal"));
  SQLite::Database db(db_file.string(), SQLite::OPEN_READONLY);
  EXPECT_EQ(db.execAndGet("PRAGMA integrity_check").getString(), "ok");
  // The start-up ran: one user, active today.
  SQLite::Statement user(db, "SELECT last_active_date, consecutive_active_days FROM user");
  ASSERT_TRUE(user.executeStep());
  EXPECT_EQ(user.getColumn(0).getString(), iso_date(PLAIN_DAY));
  EXPECT_EQ(user.getColumn(1).getInt(), 1);
  EXPECT_FALSE(user.executeStep());
}

INSTANTIATE_TEST_SUITE_P(Desktop, PetInteraction, ::testing::Values(false, true),
                         [](const auto& info) {
                           return info.param ? "Compositor" : "NoCompositor";
                         });

}  // namespace
}  // namespace vexling::e2e
