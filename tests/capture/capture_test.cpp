// Full-screen and region capture on a real X server with two monitors side by side
// (1024 x 768 each, 2048 x 768 in all), a known pattern on screen and real input from xdotool.
// Everything is in physical pixels, also when the toolkit scales (QT_SCALE_FACTOR).
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <memory>
#include <optional>

#include "platform/virtual_screen.h"
#include "support/screen_pattern.h"
#include "support/temp_dir.h"
#include "support/xvfb.h"
#include "ui/screenshot.h"

namespace vexling {
namespace {

using namespace vexling::testing;

void run_events(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// The pattern over both monitors, on screen before the first case.
class ShownPattern final : public PatternWindow {
 public:
  ShownPattern() : PatternWindow(QSize(2048, 768), Qt::X11BypassWindowManagerHint) {
    QElapsedTimer clock;
    clock.start();
    while (!(windowHandle() && windowHandle()->isExposed()) && clock.elapsed() < 3000) {
      run_events(10);
    }
    run_events(300);  // let the first paint reach the server
  }
};

class CaptureTest : public ::testing::Test {
 protected:
  // Runs a region capture while xdotool plays the commands once the overlay is on screen. A
  // selection that never ends is closed after 10 s and fails the test.
  std::optional<QImage> capture_with(const QString& xdotool_commands) {
    // The screen is grabbed as it is when the capture starts: wait until the area a previous
    // overlay covered shows the pattern again, which takes this process's own repaint.
    QElapsedTimer clock;
    clock.start();
    while (mismatches(_manager.capture_fullscreen(), {0, 0}) != 0 && clock.elapsed() < 3000) {
      run_events(20);
    }
    QProcess input;
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [&, poll] {
      // Shown and holding the keyboard (Escape goes to it) before the input starts.
      QWidget* overlay = _manager.region_window();
      if (overlay == nullptr || !overlay->windowHandle() || !overlay->windowHandle()->isExposed() ||
          !overlay->isActiveWindow()) {
        return;
      }
      poll->stop();
      input.start("xdotool", QProcess::splitCommand(xdotool_commands));
    });
    poll->start();
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
      ADD_FAILURE() << "the selection did not end";
      if (QWidget* overlay = _manager.region_window()) overlay->close();
    });
    guard.start(10000);
    auto image = _manager.capture_region(nullptr);
    delete poll;
    input.waitForFinished(5000);
    return image;
  }

  TempDataDir _data;
  ScreenshotManager _manager;
  ShownPattern _pattern;
};

TEST_F(CaptureTest, VirtualScreenSpansBothMonitors) {
  QList<QPoint> corners;
  for (const QScreen* screen : QGuiApplication::screens()) {
    corners << platform::device_geometry(*screen).topLeft();
  }
  EXPECT_TRUE(corners.contains(QPoint(0, 0)));
  EXPECT_TRUE(corners.contains(QPoint(1024, 0)));
  EXPECT_EQ(platform::virtual_screen(), QRect(0, 0, 2048, 768));
}

TEST_F(CaptureTest, FullScreenCaptureComposesEveryMonitor) {
  const QImage image = _manager.capture_fullscreen();
  ASSERT_EQ(image.size(), QSize(2048, 768));
  EXPECT_EQ(mismatches(image, {0, 0}), 0);
}

TEST_F(CaptureTest, DraggedRegionMatchesWhatWasOnScreen) {
  struct Case {
    QPoint from, to, origin;
    QSize size;
  };
  // Corners off the 3-pixel grid of a 1.5 scale, and the far corner of the screen.
  const Case cases[] = {
      {{100, 100}, {300, 250}, {100, 100}, {200, 150}},
      {{1150, 400}, {950, 300}, {950, 300}, {200, 100}},  // backwards, across both monitors
      {{301, 202}, {1502, 700}, {301, 202}, {1201, 498}},
      {{1900, 600}, {2047, 767}, {1900, 600}, {147, 167}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.from.x() << "," << c.from.y());
    const QPoint mid = (c.from + c.to) / 2;
    const auto image = capture_with(QString("mousemove %1 %2 mousedown 1 mousemove %3 %4 "
                                            "mousemove %5 %6 sleep 0.1 mouseup 1")
                                        .arg(c.from.x())
                                        .arg(c.from.y())
                                        .arg(mid.x())
                                        .arg(mid.y())
                                        .arg(c.to.x())
                                        .arg(c.to.y()));
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->size(), c.size);
    EXPECT_EQ(mismatches(*image, c.origin), 0);  // no veil, no selection frame in the picture
  }
}

TEST_F(CaptureTest, EscapeOrAClickWithoutADragGiveNothing) {
  EXPECT_EQ(capture_with("mousemove 100 100 mousedown 1 mousemove 300 250 sleep 0.2 key Escape "
                         "mouseup 1"),
            std::nullopt);
  EXPECT_EQ(capture_with("mousemove 400 300 click 1"), std::nullopt);
}

}  // namespace
}  // namespace vexling

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  vexling::testing::Xvfb server("2048x768x24");
  for (const char* monitor : {"LEFT 1024/270x768/200+0+0", "RIGHT 1024/270x768/200+1024+0"}) {
    if (vexling::testing::run_on_display(
            server.display(), std::string("xrandr --setmonitor ") + monitor + " none") != 0) {
      std::fprintf(stderr, "xrandr --setmonitor failed\n");
      return 1;
    }
  }
  setenv("DISPLAY", server.display().c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
