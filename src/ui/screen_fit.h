#pragma once
// Where the pet is, and where the windows placed relative to it open: on the screen that
// holds the pet, inside its available area.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <climits>

class QWidget;

namespace vexling {

// Where a frameless top-level window's top-left corner is on the screen: asked from the
// window system, except right after move_window asked for another place, which the window
// manager may not have applied yet (then that place, for at most a second). This is the
// pet's position for every placement, the drag, the pointer probe and the bring-back: the
// main window's QWidget::pos() can read (0, 0) under a reparenting window manager while the
// window is elsewhere.
QPoint screen_position(const QWidget& window);
// Moves a frameless top-level window and remembers the place for screen_position. Every
// move of the pet goes through here.
void move_window(QWidget& window, QPoint to);

// The rectangle moved (not resized) so that it lies inside available, when it does not
// already; an empty available area leaves it where it is.
QRect fit_into(QRect window, const QRect& available);

// Where a window placed relative to the pet opens. wanted is the window's own place (its
// frame included); on each axis where it reaches past available it is mirrored to the other
// side of the pet's centre, when it fits there; whatever still sticks out is moved inside.
QRect place_beside_pet(QRect wanted, QPoint pet_center, const QRect& available);

// Where a window of size (frame included) opens at offset from the pet's position, each
// coordinate first raised to at least min_coord: place_beside_pet on the pet's screen.
// pet: the pet's main window.
QRect place_relative_to_pet(const QWidget& pet, QPoint offset, QSize size, int min_coord = INT_MIN);

// Shows a top-level window (a title bar allowed) placed relative to the pet, the pet being
// its parent; placed again with its frame once the window manager has framed it.
void show_beside_pet(QWidget* window, QPoint offset, int min_coord = INT_MIN);

// The available area of the screen at point (the primary screen's when none is there).
QRect available_area_at(QPoint point);

}  // namespace vexling
