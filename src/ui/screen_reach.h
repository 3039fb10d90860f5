#pragma once
// Keeps the pet reachable: where its window goes when the screens change under it or a drag
// leaves it (almost) off every screen.

#include <QPoint>
#include <QRect>
#include <optional>
#include <vector>

namespace vexling {

struct ScreenArea {
  QRect geometry;   // the whole screen
  QRect available;  // without panels and docks
};

// The side of the square of the pet's picture that must show on one screen after a drag.
inline constexpr int MIN_VISIBLE_PICTURE = 40;

// The toolkit's screens now.
std::vector<ScreenArea> current_screens();

// The top-left that puts window (by the shortest move) inside the available area of the
// screen nearest to anchor; where it is when there are no screens.
QPoint nearest_inside(const QRect& window, QPoint anchor, const std::vector<ScreenArea>& screens);

// After the screens changed: a new top-left when the pet's centre (screen coordinates) is on
// no screen, else none.
std::optional<QPoint> after_screen_change(const QRect& window, QPoint pet_centre,
                                          const std::vector<ScreenArea>& screens);

// After a drag, and for a remembered position: true when at least MIN_VISIBLE_PICTURE by
// MIN_VISIBLE_PICTURE pixels of the picture (screen coordinates; a smaller picture in full)
// show on one screen.
bool picture_visible(const QRect& picture, const std::vector<ScreenArea>& screens);

// After a drag: a new top-left when too little of the picture shows, else none.
std::optional<QPoint> after_drag(const QRect& window, const QRect& picture,
                                 const std::vector<ScreenArea>& screens);

}  // namespace vexling
