/*
 * Filters the canvas viewport's mouse events to find out where a drag starts and ends, without
 * taking part in the drag itself. A left press records the window's screen position, and the
 * release queues a check that corrects the position if needed and then reports it. A screen change
 * also moves the window but only sets a flag, which the next drag that moved the window clears.
 */
#include "ui/pet_reach.h"

#include <QGraphicsItem>
#include <QMouseEvent>
#include <QWidget>
#include <utility>

#include "ui/canvas.h"
#include "ui/canvas_tags.h"
#include "ui/screen_fit.h"
#include "ui/screen_reach.h"
#include "ui/styles.h"

namespace vexling {

PetReach::PetReach(QWidget& window, Canvas& canvas, std::function<void(QPoint)> on_drag_end)
    : _window(window),
      _canvas(canvas),
      _on_drag_end(std::move(on_drag_end)),
      _screens([this] { _screens_changed(); }) {
  _canvas.viewport()->installEventFilter(this);
}

PetReach::~PetReach() { _canvas.viewport()->removeEventFilter(this); }

QPoint PetReach::position() const { return screen_position(_window); }

std::optional<QPoint> PetReach::unreported_move() const {
  return _moved_unreported ? std::optional<QPoint>(position()) : std::nullopt;
}

// Hidden items are skipped because the pet window hides the picture or the disc and ring when it
// switches between them, rather than deleting them.
QRect PetReach::_picture() const {
  QRectF drawn;
  for (const QString& tag : {canvas_tag::PET_IMAGE, canvas_tag::PET_GLOW, canvas_tag::PET}) {
    for (const QGraphicsItem* item : _canvas.with_tag(tag)) {
      if (item->isVisible()) drawn |= item->sceneBoundingRect();
    }
  }
  return _canvas.mapFromScene(drawn).boundingRect().translated(_canvas.pos());
}

// Tests the picture where it would be drawn after the move, so a refused position causes no
// movement.
bool PetReach::restore(QPoint position) {
  if (!picture_visible(_picture().translated(position), current_screens())) return false;
  move_window(_window, position);
  return true;
}

bool PetReach::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _canvas.viewport()) {
    // The pointer is read only after the type tests below, since events that are not mouse events
    // pass through here too.
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
      _pressed_at = position();
    } else if (event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton &&
               _pressed_at) {
      // After the canvas has seen the release too.
      QMetaObject::invokeMethod(this, &PetReach::_drag_ended, Qt::QueuedConnection);
    }
  }
  return QObject::eventFilter(watched, event);
}

void PetReach::_drag_ended() {
  // Clearing the press position first makes each press count for one check at most, clicks
  // included.
  const std::optional<QPoint> pressed_at = std::exchange(_pressed_at, std::nullopt);
  if (!pressed_at || position() == *pressed_at) return;  // a click, not a drag
  const QRect window(position(), _window.size());
  if (const auto back = after_drag(window, _picture().translated(position()), current_screens())) {
    move_window(_window, *back);
  }
  // Cleared before the callback runs, so unreported_move already returns none inside it.
  _moved_unreported = false;
  if (_on_drag_end) _on_drag_end(position());
}

void PetReach::_screens_changed() {
  const QRect window(position(), _window.size());
  const QPoint pet_centre = position() + QPoint(PET_CENTER_X, PET_CENTER_Y);
  if (const auto back = after_screen_change(window, pet_centre, current_screens())) {
    move_window(_window, *back);
    _moved_unreported = true;
  }
}

}  // namespace vexling
