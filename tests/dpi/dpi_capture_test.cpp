// Screen capture on the real windows platform at the display scaling of the Wine prefix the
// program runs in (--dpi=96 or 144), on a screen of --screen=WxH physical pixels. A pattern
// window shows a colour unique to every physical pixel; the pointer is driven with SendInput,
// the system's own input path. Every expectation is in physical pixels.
#include <windows.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>

#include "support/screen_pattern.h"
#include "support/temp_dir.h"
#include "ui/region_overlay.h"
#include "ui/screenshot.h"

namespace vexling {
namespace {

using testing::mismatches;

int g_dpi = 96;
QSize g_screen(1920, 1080);

bool run_until(const std::function<bool()>& done, int timeout_ms = 5000) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < timeout_ms) {
    QEventLoop loop;
    QTimer::singleShot(10, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return done();
}

QRect window_rect(const QWidget& widget) {
  RECT r;
  GetWindowRect(reinterpret_cast<HWND>(widget.winId()), &r);
  return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

// The pointer to physical point p, as absolute input over the primary screen.
void move_pointer(QPoint p) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  // 0..65535 spans the screen; rounded up so that the system's rounding down lands on p.
  input.mi.dx = (p.x() * 65536 + g_screen.width() - 1) / g_screen.width();
  input.mi.dy = (p.y() * 65536 + g_screen.height() - 1) / g_screen.height();
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  SendInput(1, &input, sizeof input);
}

void left_button(bool down) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
  SendInput(1, &input, sizeof input);
}

QPoint cursor() {
  POINT p;
  GetCursorPos(&p);
  return QPoint(p.x, p.y);
}

QRect span(QPoint a, QPoint b) {
  return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
               QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

class DpiCaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(run_until([&] {
      return mismatches(_manager.capture_fullscreen(), {0, 0}) == 0;
    })) << "the pattern did not reach the screen";
  }

  // A region capture with the pointer dragged from from to to while the overlay is up.
  std::optional<QImage> drag(QPoint from, QPoint to) {
    QTimer::singleShot(0, [&] {
      auto* overlay = static_cast<RegionOverlay*>(_manager.region_window());
      ASSERT_NE(overlay, nullptr);
      ASSERT_TRUE(run_until([&] { return overlay->isVisible() && overlay->isActiveWindow(); }));
      // It covers the screen in the system's own (physical) pixels.
      EXPECT_EQ(window_rect(*overlay), QRect(QPoint(0, 0), g_screen));
      const QPoint mid = (from + to) / 2;
      for (const QPoint p : {from, mid}) {
        move_pointer(p);
        ASSERT_TRUE(run_until([&] { return cursor() == p; })) << "pointer not at " << p.x();
        if (p == from) left_button(true);
      }
      ASSERT_TRUE(run_until([&] { return overlay->selection() == span(from, mid); }));
      move_pointer(to);
      ASSERT_TRUE(run_until([&] { return overlay->selection() == span(from, to); }));
      left_button(false);
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
      ADD_FAILURE() << "the selection did not end";
      if (QWidget* overlay = _manager.region_window()) overlay->close();
    });
    guard.start(15000);
    return _manager.capture_region(nullptr);
  }

  testing::TempDataDir _data;
  ScreenshotManager _manager;
  testing::PatternWindow _pattern{g_screen, {}};
};

TEST_F(DpiCaptureTest, TheScreenIsScaledAsThePrefixSays) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("windows"));
  EXPECT_DOUBLE_EQ(screen->devicePixelRatio(), g_dpi / 96.0);
  EXPECT_EQ(window_rect(_pattern), QRect(QPoint(0, 0), g_screen));
}

TEST_F(DpiCaptureTest, FullScreenCaptureIsTheScreenPixelForPixel) {
  const QImage image = _manager.capture_fullscreen();
  ASSERT_EQ(image.size(), g_screen);
  EXPECT_EQ(mismatches(image, {0, 0}), 0);
}

TEST_F(DpiCaptureTest, ADraggedRectangleIsExactlyThosePixels) {
  const QPoint corner(g_screen.width() - 1, g_screen.height() - 1);
  struct Case {
    QPoint from, to;
  };
  const Case cases[] = {
      {{301, 202}, {1502, 700}},  // corners off the 3-pixel grid of a 1.5 scale
      {{1000, 901}, {250, 100}},  // backwards
      {{1700, 900}, corner},      // the bottom-right corner is within reach
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.from.x() << "," << c.from.y() << " -> " << c.to.x() << "," << c.to.y());
    const auto image = drag(c.from, c.to);
    ASSERT_TRUE(image.has_value());
    const QRect expected = span(c.from, c.to);
    // Right and bottom edges exclusive: the release point itself is not in the picture.
    EXPECT_EQ(image->size(), expected.size() - QSize(1, 1));
    EXPECT_EQ(mismatches(*image, expected.topLeft()), 0);
    ASSERT_TRUE(run_until([&] { return mismatches(_manager.capture_fullscreen(), {0, 0}) == 0; }));
  }
}

}  // namespace
}  // namespace vexling

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--dpi=", 6) == 0) vexling::g_dpi = std::atoi(argv[i] + 6);
    int w = 0, h = 0;
    if (std::sscanf(argv[i], "--screen=%dx%d", &w, &h) == 2) vexling::g_screen = QSize(w, h);
  }
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
