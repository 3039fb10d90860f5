/*
 * Drives a real tray icon through a real desktop, with Xvfb as the screen, trayer as the tray host
 * and xdotool as the mouse. The suite setup builds these once in static members, in an order that
 * matters because the host and Qt both take the display from the environment. The test then finds
 * the icon by its geometry, looks for its colours in a screen grab and clicks it and its menu
 * entries. Clicks come from another process, so their effects arrive only while the Qt event loop
 * runs, and each is awaited by polling.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>
#include <memory>
#include <string>

#include "support/temp_dir.h"
#include "support/xvfb.h"
#include "ui/tray_icon.h"

extern char** environ;

namespace vexling {
namespace {

// Without WaitForMoreEvents, processEvents returns once nothing is pending, so this polls rather
// than sleeps. The final call to done counts a state reached in the last slice before the timeout.
bool run_until(const std::function<bool()>& done, int timeout_ms = 5000) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < timeout_ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return done();
}

// Xvfb, a tray host on it and one QApplication on that display, for the whole suite.
class TrayOnXvfb : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    _x = std::make_unique<testing::Xvfb>("1024x768x24");
    // Both variables must be in place before trayer is spawned, which inherits environ, and before
    // QApplication, which picks its platform plugin and display when constructed.
    _env.push_back(std::make_unique<testing::ScopedEnv>("DISPLAY", _x->display()));
    _env.push_back(std::make_unique<testing::ScopedEnv>("QT_QPA_PLATFORM", "xcb"));
    _tmp = std::make_unique<testing::TempDir>();
    _env.push_back(std::make_unique<testing::ScopedEnv>("TMPDIR", _tmp->path().string()));
    const char* argv[] = {"trayer", "--edge",  "top", "--align",  "right", "--widthtype",
                          "pixel",  "--width", "100", "--height", "24",    nullptr};
    // posix_spawnp returns an error number and leaves the pid unspecified on failure, so -1 is put
    // back for SetUp and the teardown to test.
    if (posix_spawnp(&_trayer, "trayer", nullptr, nullptr, const_cast<char**>(argv), environ) !=
        0) {
      _trayer = -1;
    }
    // QApplication keeps references to argc and argv for its whole life, hence statics rather than
    // locals.
    static int argc = 1;
    static char name[] = "vexling_tray_tests";
    static char* args[] = {name, nullptr};
    _app = std::make_unique<QApplication>(argc, args);
    // The result is dropped here because SetUp asserts the same condition, which turns a timeout
    // into a test failure.
    run_until([] { return QSystemTrayIcon::isSystemTrayAvailable(); });
  }

  static void TearDownTestSuite() {
    // The application goes first, while its display still exists, and Xvfb goes last.
    _app.reset();
    // The guard matters: kill with pid -1 would signal every process this user may signal. waitpid
    // then reaps the host so it does not stay a zombie.
    if (_trayer > 0) {
      kill(_trayer, SIGTERM);
      waitpid(_trayer, nullptr, 0);
    }
    _env.clear();
    _tmp.reset();
    _x.reset();
  }

  void SetUp() override {
    ASSERT_GT(_trayer, 0) << "trayer did not start";
    ASSERT_TRUE(QSystemTrayIcon::isSystemTrayAvailable());
  }

  // Takes global screen coordinates and an X button number, 1 for left and 3 for right. ASSERT
  // needs a void function and leaves only this one.
  static void click(QPoint at, int button) {
    const std::string command = "xdotool mousemove " + std::to_string(at.x()) + " " +
                                std::to_string(at.y()) + " click " + std::to_string(button);
    ASSERT_EQ(testing::run_on_display(_x->display(), command), 0);
  }

  static QAction* entry(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions()) {
      if (action->text() == text) return action;
    }
    return nullptr;
  }

  // Opens the icon's menu with a right click and clicks the entry named text.
  static void choose(const TrayIcon& tray, const QString& text) {
    click(tray.tray()->geometry().center(), 3);
    ASSERT_TRUE(run_until([&] { return tray.menu()->isVisible(); }));
    QAction* action = entry(tray.menu(), text);
    ASSERT_NE(action, nullptr);
    // An entry's rectangle is relative to the menu, so it is mapped to the screen; the menu must
    // already be visible to have its final position.
    click(tray.menu()->mapToGlobal(tray.menu()->actionGeometry(action).center()), 1);
  }

  static inline std::unique_ptr<testing::Xvfb> _x;
  static inline std::vector<std::unique_ptr<testing::ScopedEnv>> _env;
  static inline std::unique_ptr<testing::TempDir> _tmp;
  static inline pid_t _trayer = -1;
  static inline std::unique_ptr<QApplication> _app;
};

TEST_F(TrayOnXvfb, TheIconShowsInTheTrayAndItsEntriesRunTheirCallbacks) {
  int settings = 0;
  int quits = 0;
  int help_lines = 0;
  TrayIcon tray([&] { ++settings; }, [&] { ++quits; }, [&] { ++help_lines; });
  ASSERT_TRUE(tray.start());
  // Docked once it sits in the host's strip at the top right.
  const QRect strip(1024 - 100, 0, 100, 24);
  // The strip repeats trayer's arguments: 100 pixels wide at the right of a 1024 pixel screen, so
  // x runs from 924 to 1023.
  ASSERT_TRUE(run_until([&] { return strip.contains(tray.tray()->geometry()); }, 10000))
      << "the icon was not docked";
  EXPECT_EQ(tray.tray()->toolTip(), QStringLiteral("Vexling"));
  EXPECT_EQ(tray.menu()->defaultAction(), entry(tray.menu(), QStringLiteral("设置")));
  QStringList entries;
  for (const QAction* action : tray.menu()->actions()) entries << action->text();
  EXPECT_EQ(entries, (QStringList{"求助热线", "设置", "退出"}));
  EXPECT_TRUE(QFileInfo::exists(tray_icon_path()));

  // The icon's reds are on the screen where the tray put it.
  const QRect area = tray.tray()->geometry();
  int reds = 0;
  ASSERT_TRUE(run_until([&] {
    const QImage shot = QGuiApplication::primaryScreen()
                            ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                            .toImage();
    // Each grab starts from zero, so early grabs of a half-painted icon do not add up; the
    // variable lives outside so the failure message can print the last count.
    reds = 0;
    for (int y = 0; y < shot.height(); ++y) {
      for (int x = 0; x < shot.width(); ++x) {
        const QColor c = shot.pixelColor(x, y);
        // White fails on green and blue, and a dark red on the 220 limit.
        if (c.red() > 220 && c.green() < 130 && c.blue() < 130) ++reds;
      }
    }
    // More than a quarter must be red: a 24x24 icon has 576 pixels and needs at least 145.
    return reds > area.width() * area.height() / 4;
  })) << reds
      << " red pixels in " << area.width() << "x" << area.height();

  click(area.center(), 1);  // the platform's activation gesture opens the settings
  EXPECT_TRUE(run_until([&] { return settings == 1; }));
  choose(tray, QStringLiteral("设置"));
  EXPECT_TRUE(run_until([&] { return settings == 2; }));
  EXPECT_EQ(quits, 0);
  choose(tray, QStringLiteral("求助热线"));
  EXPECT_TRUE(run_until([&] { return help_lines == 1; }));
  choose(tray, QStringLiteral("退出"));
  EXPECT_TRUE(run_until([&] { return quits == 1; }));
  // Checked again at the end so that an entry which also ran another callback is caught.
  EXPECT_EQ(settings, 2);
  EXPECT_EQ(help_lines, 1);

  tray.stop();
  EXPECT_FALSE(tray.is_running());
}

}  // namespace
}  // namespace vexling
