// Where the pet goes when the screens change under it or a drag leaves it off screen.
#include "ui/screen_reach.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace vexling {
namespace {

// Two 1024 x 768 monitors side by side; the left one has a 28-pixel panel at its bottom.
const ScreenArea LEFT{{0, 0, 1024, 768}, {0, 0, 1024, 740}};
const ScreenArea RIGHT{{1024, 0, 1024, 768}, {1024, 0, 1024, 768}};
const QSize WINDOW(212, 190);
const QPoint PET_CENTRE(80, 80);      // in the window
const QRect PICTURE(35, 40, 90, 80);  // in the window

struct Case {
  const char* name;
  QPoint window;  // the window's top-left
  std::vector<ScreenArea> screens;
  std::optional<QPoint> moved_to;
};

TEST(ScreenReach, AfterTheScreensChangeAPetOffEveryScreenMovesInsideTheNearest) {
  const Case cases[] = {
      {"right monitor unplugged", {1500, 300}, {LEFT}, QPoint(1024 - 212, 300)},
      {"resolution lowered from 1920 x 1080",
       {1600, 800},
       {{{0, 0, 1280, 720}, {0, 0, 1280, 720}}},
       QPoint(1280 - 212, 720 - 190)},
      {"window partly off, centre still on a screen", {900, 300}, {LEFT}, std::nullopt},
      {"centre over the panel is still on the screen", {400, 680}, {LEFT}, std::nullopt},
      {"above and left of both: the nearest, inside its available area",
       {-500, 900},
       {LEFT, RIGHT},
       QPoint(0, 740 - 190)},
      {"beyond the right monitor", {2100, -400}, {LEFT, RIGHT}, QPoint(2048 - 212, 0)},
      {"no screens at all: left alone", {5000, 5000}, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(after_screen_change(QRect(c.window, WINDOW), c.window + PET_CENTRE, c.screens),
              c.moved_to);
  }
}

TEST(ScreenReach, AfterADragLessThan40By40OfThePictureOnEveryScreenBringsItBack) {
  // "n columns": the picture reaches past the right monitor's right edge, n columns show.
  const Case cases[] = {
      {"fully visible", {800, 400}, {LEFT, RIGHT}, std::nullopt},
      {"partly visible: 60 columns", {2048 - 35 - 60, 300}, {LEFT, RIGHT}, std::nullopt},
      {"exactly 40 columns", {2048 - 35 - 40, 300}, {LEFT, RIGHT}, std::nullopt},
      {"39 columns", {2048 - 35 - 39, 300}, {LEFT, RIGHT}, QPoint(2048 - 212, 300)},
      {"exactly 40 rows at the bottom, over the panel", {100, 768 - 40 - 40}, {LEFT}, std::nullopt},
      {"39 rows at the top", {100, -40 - 80 + 39}, {LEFT}, QPoint(100, 0)},
      {"dragged far away", {-3000, 5000}, {LEFT, RIGHT}, QPoint(0, 740 - 190)},
      // 30 columns on the left monitor and 30 rows on a shorter right one: enough in all,
      // too little on each, and the right one is nearer to the picture's centre.
      {"split over two screens",
       {1024 - 30 - 35, 500 - 30 - 40},
       {LEFT, {{1024, 0, 1024, 500}, {1024, 0, 1024, 500}}},
       QPoint(1024, 500 - 190)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(after_drag(QRect(c.window, WINDOW), PICTURE.translated(c.window), c.screens),
              c.moved_to);
  }
}

TEST(ScreenReach, APictureSmallerThanTheSquareCountsWhenItShowsWhole) {
  const QRect small(500, 500, 30, 30);
  EXPECT_TRUE(picture_visible(small, {LEFT}));
  EXPECT_FALSE(picture_visible(small.translated(-501, 0), {LEFT}));  // 29 columns show
}

}  // namespace
}  // namespace vexling
