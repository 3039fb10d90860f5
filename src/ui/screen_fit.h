#pragma once
// Keeps windows placed relative to the pet on the screen that holds the pet.

#include <QPoint>
#include <QRect>

namespace vexling {

// The rectangle moved (not resized) so that it lies inside available, when it does not
// already; an empty available area leaves it where it is.
QRect fit_into(QRect window, const QRect& available);

// The available area of the screen at point (the primary screen's when none is there).
QRect available_area_at(QPoint point);

}  // namespace vexling
