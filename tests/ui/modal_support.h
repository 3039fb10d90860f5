#pragma once
// Driving modal dialogs (file dialogs, message boxes) from offscreen tests.

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace vexling::testing {

// Runs action on the next modal dialog as soon as it is open. Delete the returned watcher to
// stop waiting for a dialog that must not come.
inline QPointer<QTimer> on_next_modal(std::function<void(QWidget*)> action) {
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, action] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      timer->stop();
      timer->deleteLater();
      action(modal);
    }
  });
  timer->start();
  return timer;
}

}  // namespace vexling::testing
