#pragma once
// Driving modal dialogs (file dialogs, message boxes) from offscreen tests.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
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

// Types a name into a file dialog's name box, as a user does. QFileDialog::selectFile leaves
// the box alone while it has the keyboard focus, which on the offscreen platform varies.
inline void type_file_name(QWidget* file_dialog, const QString& name) {
  auto* box = file_dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  if (box == nullptr) {
    ADD_FAILURE() << "the file dialog has no name box";
    return;
  }
  box->setText(name);
}

}  // namespace vexling::testing
