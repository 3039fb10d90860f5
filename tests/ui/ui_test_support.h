#pragma once
// Helpers for the offscreen widget tests: running the event loop for a while and sending
// pointer events to a widget.

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace vexling::testing {

// Runs the event loop for ms milliseconds.
inline void run_events(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// Runs the event loop until done() holds or timeout_ms passed; returns done().
inline bool run_until(const std::function<bool()>& done, int timeout_ms = 3000) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < timeout_ms) run_events(5);
  return done();
}

inline void send_mouse(QWidget* target, QEvent::Type type, QPoint pos,
                       Qt::MouseButton button = Qt::NoButton,
                       Qt::MouseButtons buttons = Qt::NoButton) {
  QMouseEvent event(type, QPointF(pos), QPointF(target->mapToGlobal(pos)), button, buttons,
                    Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

inline void move_to(QWidget* target, QPoint pos, Qt::MouseButtons buttons = Qt::NoButton) {
  send_mouse(target, QEvent::MouseMove, pos, Qt::NoButton, buttons);
}

inline void press(QWidget* target, QPoint pos, Qt::MouseButton button = Qt::LeftButton) {
  send_mouse(target, QEvent::MouseButtonPress, pos, button, button);
}

inline void release(QWidget* target, QPoint pos, Qt::MouseButton button = Qt::LeftButton) {
  send_mouse(target, QEvent::MouseButtonRelease, pos, button, Qt::NoButton);
}

inline void leave(QWidget* target) {
  QEvent event(QEvent::Leave);
  QApplication::sendEvent(target, &event);
}

}  // namespace vexling::testing
