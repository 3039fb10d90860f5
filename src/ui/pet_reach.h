#pragma once
// Keeps the pet reachable: brings its window back when the screens change under it, and
// after a drag that leaves less than MIN_VISIBLE_PICTURE square pixels of its picture on
// every screen (the drag itself has no limit). Reports where each drag left it.

#include <QObject>
#include <QPoint>
#include <QRect>
#include <functional>
#include <optional>

#include "ui/screen_watch.h"

class QWidget;

namespace vexling {

class Canvas;

class PetReach : public QObject {
  Q_OBJECT

 public:
  // window: the main window; canvas: the pet window's canvas in it. on_drag_end gets the
  // window's position after each drag that moved it, once any bring-back is done.
  PetReach(QWidget& window, Canvas& canvas, std::function<void(QPoint)> on_drag_end);
  ~PetReach() override;

  // Where the pet is: the main window's top-left on the screen.
  QPoint position() const;
  // Where the pet is when this object moved it since on_drag_end last reported (a screen
  // change), else none: a pet nobody moved needs no storing.
  std::optional<QPoint> unreported_move() const;
  // Moves the window to a remembered position when enough of the picture shows there;
  // false leaves it where it is.
  bool restore(QPoint position);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The drawn pet (picture, or disc and ring) in window coordinates.
  QRect _picture() const;
  void _screens_changed();
  void _drag_ended();

  QWidget& _window;
  Canvas& _canvas;
  std::function<void(QPoint)> _on_drag_end;
  ScreenWatch _screens;
  std::optional<QPoint> _pressed_at;  // the window's position when the left button went down
  bool _moved_unreported = false;
};

}  // namespace vexling
