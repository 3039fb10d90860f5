/*
 * Decides whether the pet can still be reached on the given screens and, if not, where its window
 * should go. Both after_screen_change and after_drag first test visibility against whole screens,
 * then let nearest_inside pick a place within an available area. The decisions work only on the
 * rectangles passed in; current_screens supplies those from the toolkit.
 */
#include "ui/screen_reach.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <limits>

#include "ui/screen_fit.h"

namespace vexling {
namespace {

// Squared distance from the point to the nearest pixel of the rectangle; 0 inside.
long long distance2(const QRect& rect, QPoint point) {
  // At most one difference per axis is positive. For columns 0 to 1919 and a point at x = 2000, dx
  // is 81.
  const long long dx = std::max({rect.left() - point.x(), 0, point.x() - rect.right()});
  const long long dy = std::max({rect.top() - point.y(), 0, point.y() - rect.bottom()});
  return dx * dx + dy * dy;
}

}  // namespace

std::vector<ScreenArea> current_screens() {
  std::vector<ScreenArea> screens;
  for (const QScreen* screen : QGuiApplication::screens()) {
    screens.push_back({screen->geometry(), screen->availableGeometry()});
  }
  return screens;
}

QPoint nearest_inside(const QRect& window, QPoint anchor, const std::vector<ScreenArea>& screens) {
  const ScreenArea* nearest = nullptr;
  long long best = std::numeric_limits<long long>::max();
  for (const ScreenArea& screen : screens) {
    // The strict comparison lets the first listed screen win a tie.
    if (const long long d = distance2(screen.available, anchor); d < best) {
      best = d;
      nearest = &screen;
    }
  }
  return nearest ? fit_into(window, nearest->available).topLeft() : window.topLeft();
}

std::optional<QPoint> after_screen_change(const QRect& window, QPoint pet_centre,
                                          const std::vector<ScreenArea>& screens) {
  const bool on_screen = std::any_of(screens.begin(), screens.end(), [&](const ScreenArea& s) {
    return s.geometry.contains(pet_centre);
  });
  // Without screens there is nowhere to move to, so the window stays.
  if (on_screen || screens.empty()) return std::nullopt;
  return nearest_inside(window, pet_centre, screens);
}

bool picture_visible(const QRect& picture, const std::vector<ScreenArea>& screens) {
  const int need_w = std::min(MIN_VISIBLE_PICTURE, picture.width());
  const int need_h = std::min(MIN_VISIBLE_PICTURE, picture.height());
  return std::any_of(screens.begin(), screens.end(), [&](const ScreenArea& s) {
    // Each screen is judged alone: a 100 pixel wide picture showing 30 pixels on each of two
    // screens counts as not visible, since 30 is below 40.
    const QRect shown = picture & s.geometry;
    return shown.width() >= need_w && shown.height() >= need_h;
  });
}

std::optional<QPoint> after_drag(const QRect& window, const QRect& picture,
                                 const std::vector<ScreenArea>& screens) {
  if (screens.empty() || picture_visible(picture, screens)) return std::nullopt;
  return nearest_inside(window, picture.center(), screens);
}

}  // namespace vexling
