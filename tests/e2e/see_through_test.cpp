// The pet's window shows the desktop and lets the pointer through wherever nothing is drawn:
// from its first paint on, while the hover bar hides, when a compositor starts or stops
// while it runs, and with its pixels scaled.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "desktop_case.h"
#include "util/paths.h"
#include "vexling_process.h"

namespace vexling::e2e {
namespace {

const QRect WINDOW(WINDOW_X, WINDOW_Y, WINDOW_WIDTH, WINDOW_HEIGHT);
const QRgb KEY = 0xF0F0F0;

int pixels_of(const QImage& image, QRgb color) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) count += (image.pixel(x, y) & RGB_MASK) == color;
  }
  return count;
}

class SeeThrough : public DesktopCase {
 protected:
  void start(const std::map<QString, QString>& extra_env = {}) {
    app = std::make_unique<VexlingProcess>(*session, data(), runtime(), extra_env);
    window = app->wait_for_window(30000);
    ASSERT_FALSE(window.isEmpty()) << app->errors();
  }
  // The desktop's colour just left of the window's bottom (a compositor paints its own).
  QRgb desktop(const QRect& area) const {
    return session->grab(QRect(area.left() - 10, area.bottom() - 10, 1, 1)).pixel(0, 0) & RGB_MASK;
  }
  // True once the pet's centre is drawn and the window's bottom corners (clear of a bubble
  // above the pet) show the desktop.
  bool shows_pet_on_desktop(const QRect& area) const {
    const QImage shot = session->grab(area);
    if (shot.isNull()) return false;
    const QRgb bare = desktop(area);
    const auto at = [&](int x, int y) { return shot.pixel(x, y) & RGB_MASK; };
    const int w = shot.width() - 1;
    const int h = shot.height() - 1;
    return at(w * 80 / 212, h * 80 / 190) != bare && at(w - 2, h - 2) == bare &&
           at(2, h - 2) == bare;
  }

  std::unique_ptr<VexlingProcess> app;
  QString window;
};

TEST_P(SeeThrough, AClickBesideThePetReachesTheWindowBelowFromTheFirstPaint) {
  // A window under the pet that reports its clicks; the pointer never meets the pet first.
  const auto seen = runtime() / "xev.out";
  QProcess other;
  other.setProcessEnvironment(session->env());
  other.setStandardOutputFile(QString::fromStdString(path_to_utf8(seen)));
  other.start("xev", {"-geometry", "500x400+650+300", "-event", "button"});
  ASSERT_TRUE(wait_until([&] { return !session->find_window("Event Tester").isEmpty(); }, 10000));
  // Drawn: the pet's centre no longer shows the window beneath.
  const QRgb below = session->grab(QRect(PET_X, PET_Y, 1, 1)).pixel(0, 0);
  start();
  ASSERT_TRUE(wait_until(
      [&] { return session->grab(QRect(PET_X, PET_Y, 1, 1)).pixel(0, 0) != below; }, 5000));
  const auto clicks = [&] {
    std::ifstream in(seen);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    int n = 0;
    for (auto at = text.find("ButtonPress"); at != std::string::npos;
         at = text.find("ButtonPress", at + 1)) {
      ++n;
    }
    return n;
  };
  // Empty corners of the pet's window, right after it shows.
  for (const QPoint spot :
       {QPoint(WINDOW_X + 3, WINDOW_Y + 3), QPoint(WINDOW_X + 205, WINDOW_Y + 185)}) {
    const int before = clicks();
    session->tool("xdotool", {"mousemove", "--sync", QString::number(spot.x()),
                              QString::number(spot.y()), "click", "1"});
    EXPECT_TRUE(wait_until([&] { return clicks() > before; }, 3000)) << spot.x() << "," << spot.y();
  }
  other.kill();
  other.waitForFinished(3000);
}

TEST_P(SeeThrough, NoFrameShowsTheKeyColourWhileTheHoverBarComesAndGoes) {
  start();
  ASSERT_TRUE(wait_until([&] { return shows_pet_on_desktop(WINDOW); }, 5000));
  const QPoint pet(PET_X, PET_Y);
  const QPoint away(PET_X - 300, PET_Y + 250);
  // The whole window: no bubble comes on the case's day.
  const QRect sampled = WINDOW;
  int frames = 0;
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(::testing::Message() << "round " << round);
    session->tool("xdotool",
                  {"mousemove", QString::number(pet.x() + round), QString::number(pet.y()), "sleep",
                   "0.3", "mousemove", QString::number(away.x()), QString::number(away.y())});
    // The bar hides 200 ms after the leave: sample the window until well after that.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 500) {
      const QImage shot = session->grab(sampled);
      ASSERT_FALSE(shot.isNull());
      ASSERT_EQ(pixels_of(shot, KEY), 0) << "after " << clock.elapsed() << " ms";
      ++frames;
    }
  }
  EXPECT_GT(frames, 60);  // sampled often enough to see a single frame
}

INSTANTIATE_TEST_SUITE_P(Desktop, SeeThrough, ::testing::Values(false, true), [](const auto& info) {
  return info.param ? "Compositor" : "NoCompositor";
});

using CompositorChange = SeeThrough;

TEST_P(CompositorChange, TheDesktopShowsBesideThePetWhenACompositorStartsOrStops) {
  start();
  ASSERT_TRUE(wait_until([&] { return shows_pet_on_desktop(WINDOW); }, 5000));
  // Started with a compositor: stop it, then start one again; started without: the other
  // way round.
  for (int change = 0; change < 2; ++change) {
    const bool running = (change == 0) != compositor();
    SCOPED_TRACE(::testing::Message() << (running ? "started" : "stopped"));
    ASSERT_TRUE(running ? session->start_compositor() : session->stop_compositor());
    EXPECT_TRUE(wait_until([&] { return shows_pet_on_desktop(WINDOW); }, 5000));
    // Nothing black or in the key colour beside the pet (below the bubble's place).
    const QImage lower = session->grab(WINDOW.adjusted(0, 60, 0, 0));
    EXPECT_EQ(pixels_of(lower, 0x000000), 0);
    EXPECT_EQ(pixels_of(lower, KEY), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Desktop, CompositorChange, ::testing::Values(false, true),
                         [](const auto& info) {
                           return info.param ? "Compositor" : "NoCompositor";
                         });

using ScaledPixels = SeeThrough;

TEST_P(ScaledPixels, AtScaleTwoThePetStartsOnTheScreenWithoutKeyColourAtItsEdges) {
  start({{"QT_SCALE_FACTOR", "2"}});
  // 640 x 512 logical pixels: (800, 400) would put most of the window off the screen.
  const auto g = session->geometry(window);
  ASSERT_TRUE(g);
  const QRect placed(g->x, g->y, g->width, g->height);
  EXPECT_EQ(placed.size(), QSize(2 * WINDOW_WIDTH, 2 * WINDOW_HEIGHT));
  EXPECT_TRUE(QRect(0, 0, 1280, 1024).contains(placed)) << placed.x() << "," << placed.y();
  ASSERT_TRUE(wait_until([&] { return shows_pet_on_desktop(placed); }, 5000));
  // With the hover bar shown: its glyphs' edges.
  const QPoint pet = placed.topLeft() + QPoint(160, 160);
  int shown = 0;
  for (int attempt = 0; attempt < 10 && shown == 0; ++attempt) {
    session->tool("xdotool",
                  {"mousemove", QString::number(pet.x() + attempt), QString::number(pet.y())});
    wait_until(
        [&] {
          const QImage shot = session->grab(placed);
          // The icon column (right of the pet) is drawn once the bar shows.
          const QImage column = shot.copy(2 * 166, 0, 2 * 40, 2 * 160);
          shown = column.width() * column.height() - pixels_of(column, desktop(placed));
          return shown > 0;
        },
        500);
  }
  ASSERT_GT(shown, 0);
  EXPECT_EQ(pixels_of(session->grab(placed), KEY), 0);
}

INSTANTIATE_TEST_SUITE_P(Desktop, ScaledPixels, ::testing::Values(false),
                         [](const auto&) { return "NoCompositor"; });

}  // namespace
}  // namespace vexling::e2e
