#include "ui/screen_fit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <chrono>

#include "platform/desktop.h"
#include "ui/styles.h"

namespace vexling {
namespace {

// One axis of place_beside_pet: the start of a span of length length, kept when it lies in
// [low, high], else mirrored around centre when the mirror does.
int mirror_if_outside(int start, int length, int centre, int low, int high) {
  const auto inside = [&](int s) { return s >= low && s + length - 1 <= high; };
  if (inside(start)) return start;
  const int mirrored = 2 * centre - (start + length);
  return inside(mirrored) ? mirrored : start;
}

// Moves a shown window with its frame where it belongs beside its parent, the pet.
void place_with_frame(QWidget& window, QPoint offset, int min_coord) {
  const QWidget* pet = window.parentWidget();
  if (pet == nullptr) return;
  const QRect frame = window.frameGeometry();
  const QRect placed = place_relative_to_pet(*pet, offset, frame.size(), min_coord);
  if (placed.topLeft() != frame.topLeft()) window.move(placed.topLeft());
}

// Places its window again once the window manager has put its frame around it (the frame's
// size is known from then on), then goes.
class PlaceWhenFramed final : public QObject {
 public:
  PlaceWhenFramed(QWidget* window, QPoint offset, int min_coord)
      : QObject(window), _window(window), _offset(offset), _min_coord(min_coord) {}

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      place_with_frame(*_window, _offset, _min_coord);
      deleteLater();
    }
    return false;
  }

 private:
  QWidget* _window;
  QPoint _offset;
  int _min_coord;
};

}  // namespace

namespace {
const char* const REQUESTED = "vexling_requested_position";
const char* const REQUESTED_AT = "vexling_requested_at";
// Long enough for any window manager to apply a move, short enough that one it refused
// does not stand for long.
constexpr qint64 MOVE_PENDING_MS = 1000;

qint64 now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

QPoint screen_position(const QWidget& window) {
  const QWindow* handle = window.windowHandle();
  const QPoint actual = handle != nullptr ? platform::window_position(*handle) : window.pos();
  const QVariant requested = window.property(REQUESTED);
  if (requested.isValid() && requested.toPoint() != actual &&
      now_ms() - window.property(REQUESTED_AT).toLongLong() < MOVE_PENDING_MS) {
    return requested.toPoint();
  }
  return actual;
}

void move_window(QWidget& window, QPoint to) {
  window.setProperty(REQUESTED, to);
  window.setProperty(REQUESTED_AT, now_ms());
  window.move(to);
}

QRect fit_into(QRect window, const QRect& available) {
  if (available.isEmpty() || available.contains(window)) return window;
  // Right and bottom first, so a window larger than the area keeps its top-left visible.
  window.moveRight(std::min(window.right(), available.right()));
  window.moveBottom(std::min(window.bottom(), available.bottom()));
  window.moveLeft(std::max(window.left(), available.left()));
  window.moveTop(std::max(window.top(), available.top()));
  return window;
}

QRect place_beside_pet(QRect wanted, QPoint pet_center, const QRect& available) {
  if (available.isEmpty()) return wanted;
  wanted.moveTo(mirror_if_outside(wanted.x(), wanted.width(), pet_center.x(), available.left(),
                                  available.right()),
                mirror_if_outside(wanted.y(), wanted.height(), pet_center.y(), available.top(),
                                  available.bottom()));
  return fit_into(wanted, available);
}

QRect place_relative_to_pet(const QWidget& pet, QPoint offset, QSize size, int min_coord) {
  const QPoint origin = screen_position(pet);
  const QPoint pet_center = origin + QPoint(PET_CENTER_X, PET_CENTER_Y);
  const QPoint wanted = origin + offset;
  return place_beside_pet(
      QRect(QPoint(std::max(wanted.x(), min_coord), std::max(wanted.y(), min_coord)), size),
      pet_center, available_area_at(pet_center));
}

void show_beside_pet(QWidget* window, QPoint offset, int min_coord) {
  const QWidget* pet = window->parentWidget();
  if (pet != nullptr) {
    window->move(
        place_relative_to_pet(*pet, offset, window->frameGeometry().size(), min_coord).topLeft());
    window->installEventFilter(new PlaceWhenFramed(window, offset, min_coord));
  } else {
    window->move(std::max(offset.x(), min_coord), std::max(offset.y(), min_coord));
  }
  window->show();
  // Where the frame is known at once (else PlaceWhenFramed sees to it).
  place_with_frame(*window, offset, min_coord);
  window->raise();
  window->activateWindow();
}

QRect available_area_at(QPoint point) {
  const QScreen* screen = QGuiApplication::screenAt(point);
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->availableGeometry() : QRect();
}

}  // namespace vexling
