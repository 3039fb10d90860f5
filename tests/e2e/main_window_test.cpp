// The main window on a real X server, with and without a compositor.
#include <gtest/gtest.h>

#include <QColor>
#include <filesystem>

#include "support/temp_dir.h"
#include "vexling_process.h"
#include "x_session.h"

namespace vexling::e2e {
namespace {

constexpr int X = 800, Y = 400, WIDTH = 212, HEIGHT = 190;
const QRgb KEY = qRgb(0xF0, 0xF0, 0xF0);

class MainWindow : public ::testing::TestWithParam<bool> {
 protected:
  MainWindow() : session({.compositor = GetParam()}) {
    std::filesystem::create_directories(data());
    std::filesystem::create_directories(runtime());
    std::filesystem::permissions(runtime(), std::filesystem::perms::owner_all);
  }
  std::filesystem::path data() const { return dir.path() / "data"; }
  std::filesystem::path runtime() const { return dir.path() / "run"; }

  vexling::testing::TempDir dir;
  XSession session;
};

TEST_P(MainWindow, SitsUndecoratedAboveOthersAndOffTheTaskbar) {
  VexlingProcess app(session, data(), runtime());
  const QString window = app.wait_for_window();
  ASSERT_FALSE(window.isEmpty()) << app.errors();
  const auto geometry = session.geometry(window);
  ASSERT_TRUE(geometry);
  EXPECT_EQ(geometry->x, X);
  EXPECT_EQ(geometry->y, Y);
  EXPECT_EQ(geometry->width, WIDTH);
  EXPECT_EQ(geometry->height, HEIGHT);

  const auto props = session.tool("xprop", {"-id", window}).out;
  EXPECT_NE(props.find("_NET_FRAME_EXTENTS(CARDINAL) = 0, 0, 0, 0"), std::string::npos) << props;
  EXPECT_NE(props.find("_NET_WM_STATE_ABOVE"), std::string::npos) << props;
  EXPECT_NE(props.find("_NET_WM_STATE_SKIP_TASKBAR"), std::string::npos) << props;
}

TEST_P(MainWindow, KeyColourNeverShowsAndLetsThePointerThrough) {
  VexlingProcess app(session, data(), runtime());
  const QString window = app.wait_for_window();
  ASSERT_FALSE(window.isEmpty()) << app.errors();
  // The canvas corner is never drawn on: the desktop must show there, and the pointer must
  // reach the desktop rather than the pet.
  QImage shot;
  const QRgb desktop = qRgb(0x20, 0x40, 0x60);
  ASSERT_TRUE(wait_until(
      [&] {
        shot = session.screenshot();
        return !shot.isNull() && shot.pixel(X + 2, Y + 2) == shot.pixel(X - 20, Y - 20);
      },
      5000));
  int key_pixels = 0;
  for (int y = Y; y < Y + HEIGHT; ++y) {
    for (int x = X; x < X + WIDTH; ++x) key_pixels += (shot.pixel(x, y) & RGB_MASK) == (KEY & RGB_MASK);
  }
  EXPECT_EQ(key_pixels, 0);
  if (!GetParam()) {  // xcompmgr paints its own backdrop over the root colour
    EXPECT_EQ(shot.pixel(X + 2, Y + 2) & RGB_MASK, desktop & RGB_MASK);
  }
  EXPECT_NE(session.window_at(X + 2, Y + 2), window);
}

INSTANTIATE_TEST_SUITE_P(Desktop, MainWindow, ::testing::Values(false, true),
                         [](const auto& info) {
                           return info.param ? "Compositor" : "NoCompositor";
                         });

class Lifecycle : public MainWindow {};

TEST_P(Lifecycle, SecondStartIsRefusedWhileTheFirstRuns) {
  VexlingProcess first(session, data(), runtime());
  const QString window = first.wait_for_window();
  ASSERT_FALSE(window.isEmpty()) << first.errors();

  VexlingProcess second(session, data(), runtime());
  ASSERT_TRUE(second.wait_for_exit());
  EXPECT_TRUE(second.exited_normally());
  EXPECT_EQ(second.exit_code(), 0);
  EXPECT_EQ(second.output(), "Vexling已在运行中！\n");
  EXPECT_EQ(session.find_window(WINDOW_TITLE), window);
  EXPECT_FALSE(first.wait_for_exit(200));

  // The lock dies with its process, however that ends.
  first.kill_hard();
  VexlingProcess third(session, data(), runtime());
  EXPECT_FALSE(third.wait_for_window().isEmpty()) << third.errors();
}

TEST_P(Lifecycle, CloseRequestQuitsWithStatusZero) {
  VexlingProcess app(session, data(), runtime());
  const QString window = app.wait_for_window();
  ASSERT_FALSE(window.isEmpty()) << app.errors();
  // openbox closes the focused window on Alt+F4, as a user would.
  session.tool("xdotool", {"windowactivate", "--sync", window});
  ASSERT_TRUE(wait_until(
      [&] {
        return QString::fromStdString(session.tool("xdotool", {"getactivewindow"}).out).trimmed() ==
               window;
      },
      5000));
  session.tool("xdotool", {"key", "alt+F4"});
  ASSERT_TRUE(app.wait_for_exit());
  EXPECT_TRUE(app.exited_normally());
  EXPECT_EQ(app.exit_code(), 0) << app.errors();
}

TEST_P(Lifecycle, FirstPaintProbeQuitsWithStatusZero) {
  VexlingProcess app(session, data(), runtime(), {{"VEXLING_EXIT_AFTER_FIRST_PAINT", "1"}});
  ASSERT_TRUE(app.wait_for_exit());
  EXPECT_TRUE(app.exited_normally());
  EXPECT_EQ(app.exit_code(), 0) << app.errors();
}

INSTANTIATE_TEST_SUITE_P(Desktop, Lifecycle, ::testing::Values(false),
                         [](const auto&) { return "NoCompositor"; });

}  // namespace
}  // namespace vexling::e2e
