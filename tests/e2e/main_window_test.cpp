// The main window on a real X server, with and without a compositor.
#include <gtest/gtest.h>

#include "desktop_case.h"
#include "vexling_process.h"

namespace vexling::e2e {
namespace {

const QRect WINDOW(WINDOW_X, WINDOW_Y, WINDOW_WIDTH, WINDOW_HEIGHT);
// Lies 20 px outside the window on both axes, at (780, 380), so it samples bare desktop as the
// reference for pixels and for window ids.
const QPoint DESKTOP_SPOT(WINDOW_X - 20, WINDOW_Y - 20);

using MainWindow = DesktopCase;

TEST_P(MainWindow, SitsUndecoratedAboveOthersAndOffTheTaskbar) {
  VexlingProcess app(*session, data(), runtime());
  const QString window = app.wait_for_window();
  ASSERT_FALSE(window.isEmpty()) << app.errors();
  const auto geometry = session->geometry(window);
  ASSERT_TRUE(geometry);
  EXPECT_EQ(geometry->x, WINDOW_X);
  EXPECT_EQ(geometry->y, WINDOW_Y);
  EXPECT_EQ(geometry->width, WINDOW_WIDTH);
  EXPECT_EQ(geometry->height, WINDOW_HEIGHT);

  const auto props = session->tool("xprop", {"-id", window}).out;
  // Zero on all four sides means that the window manager added no border or title bar. A missing
  // property fails as well, because the whole text is searched for.
  EXPECT_NE(props.find("_NET_FRAME_EXTENTS(CARDINAL) = 0, 0, 0, 0"), std::string::npos) << props;
  EXPECT_NE(props.find("_NET_WM_STATE_ABOVE"), std::string::npos) << props;
  EXPECT_NE(props.find("_NET_WM_STATE_SKIP_TASKBAR"), std::string::npos) << props;
}

TEST_P(MainWindow, ShowsOnlyThePetAndThePointerMeetsOnlyThePet) {
  VexlingProcess app(*session, data(), runtime());
  const QString window = app.wait_for_window();
  ASSERT_FALSE(window.isEmpty()) << app.errors();
  QImage shot;
  ASSERT_TRUE(wait_until(
      [&] {
        shot = session->screenshot();
        // The window can be mapped before it is painted, so the checks below wait until the pet's
        // centre differs from the desktop. They then all read this same shot.
        return !shot.isNull() && shot.pixel(PET_X, PET_Y) != shot.pixel(DESKTOP_SPOT);
      },
      5000));

  int key_pixels = 0;
  for (int y = WINDOW.top(); y <= WINDOW.bottom(); ++y) {
    for (int x = WINDOW.left(); x <= WINDOW.right(); ++x) {
      // Adds one for each pixel of exactly this grey. Desktop showing through the window counts
      // too, so the check relies on the desktop having another colour.
      key_pixels += (shot.pixel(x, y) & RGB_MASK) == 0xF0F0F0;
    }
  }
  EXPECT_EQ(key_pixels, 0);
  // The canvas corner is never drawn on: the desktop shows there.
  EXPECT_EQ(shot.pixel(WINDOW_X + 2, WINDOW_Y + 2), shot.pixel(DESKTOP_SPOT));
  // Nothing but the pet: it sits around the pet centre, well inside the pet's square.
  const QRect drawn = drawn_bounds(shot, WINDOW, DESKTOP_SPOT);
  // The square spans x 800 to 959, while the icons are centred at x 986, so a visible icon bar
  // would stretch drawn beyond it and fail here.
  EXPECT_TRUE(QRect(WINDOW_X, WINDOW_Y, 160, 160).contains(drawn)) << drawn.x() << "," << drawn.y();
  EXPECT_TRUE(drawn.contains(PET_X, PET_Y));

  const QString desktop = session->window_at(DESKTOP_SPOT.x(), DESKTOP_SPOT.y());
  EXPECT_NE(session->window_at(PET_X, PET_Y).toStdString(), desktop.toStdString());
  // The window manager takes the new shape over a moment after the window maps.
  for (const QPoint spot :
       {QPoint(WINDOW_X + 2, WINDOW_Y + 2), QPoint(WINDOW_X + 200, WINDOW_Y + 180)}) {
    // Both spots, (802, 402) and (1000, 580), are inside the window's 212 x 190 rectangle. Finding
    // the desktop's id there shows that the pointer passes through the undrawn parts.
    EXPECT_TRUE(wait_until([&] { return session->window_at(spot.x(), spot.y()) == desktop; }, 3000))
        << spot.x() << "," << spot.y();
  }
}

INSTANTIATE_TEST_SUITE_P(Desktop, MainWindow, ::testing::Values(false, true), [](const auto& info) {
  return info.param ? "Compositor" : "NoCompositor";
});

using Lifecycle = DesktopCase;

TEST_P(Lifecycle, SecondStartIsRefusedWhileTheFirstRuns) {
  VexlingProcess first(*session, data(), runtime());
  const QString window = first.wait_for_window();
  ASSERT_FALSE(window.isEmpty()) << first.errors();

  // Uses the same data and runtime folders as the first, which is what makes the two starts
  // collide.
  VexlingProcess second(*session, data(), runtime());
  ASSERT_TRUE(second.wait_for_exit());
  EXPECT_TRUE(second.exited_normally());
  // A refused start is no error: it prints one line and ends with status 0.
  EXPECT_EQ(second.exit_code(), 0);
  EXPECT_EQ(second.output(), "Vexling已在运行中！\n");
  // The first program must be unaffected: its window is still the one found by title, and it is
  // still running 200 ms later.
  EXPECT_EQ(session->find_window(WINDOW_TITLE), window);
  EXPECT_FALSE(first.wait_for_exit(200));

  // The lock dies with its process, however that ends.
  first.kill_hard();
  // Reuses the folders of the killed process, so nothing left behind in them may block a new
  // start.
  VexlingProcess third(*session, data(), runtime());
  EXPECT_FALSE(third.wait_for_window().isEmpty()) << third.errors();
}

TEST_P(Lifecycle, CloseRequestQuitsWithStatusZero) {
  VexlingProcess app(*session, data(), runtime());
  const QString window = app.wait_for_window();
  ASSERT_FALSE(window.isEmpty()) << app.errors();
  ASSERT_TRUE(session->close_window(window));
  ASSERT_TRUE(app.wait_for_exit());
  EXPECT_TRUE(app.exited_normally());
  EXPECT_EQ(app.exit_code(), 0) << app.errors();
}

TEST_P(Lifecycle, FirstPaintProbeQuitsWithStatusZero) {
  // No window is awaited here: the program quits by itself after painting, and its window could be
  // gone before a poll saw it.
  VexlingProcess app(*session, data(), runtime(), {{"VEXLING_EXIT_AFTER_FIRST_PAINT", "1"}});
  ASSERT_TRUE(app.wait_for_exit());
  EXPECT_TRUE(app.exited_normally());
  EXPECT_EQ(app.exit_code(), 0) << app.errors();
}

// These cases run once each, without a compositor, unlike the MainWindow suite above, although
// both names stand for the same fixture class.
INSTANTIATE_TEST_SUITE_P(Desktop, Lifecycle, ::testing::Values(false),
                         [](const auto&) { return "NoCompositor"; });

}  // namespace
}  // namespace vexling::e2e
