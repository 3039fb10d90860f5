// Entry: one controller, which performs the whole start-up, then its event loop.
#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <cstdio>
#include <exception>

#include "app/vexling_app.h"

namespace {

// A failed start-up ends the program; say why instead of aborting: on stderr, and in a box
// for a user who started the pet from a menu and has no terminal to read. Platforms
// without a screen for a user (offscreen, minimal) get only the line.
int report_failed_start(const char* reason) {
  std::fprintf(stderr, "Vexling could not start: %s\n", reason);
  std::fflush(stderr);
  const QString platform = QGuiApplication::platformName();
  if (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal")) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Vexling无法启动"),
                    QStringLiteral("Vexling无法启动：") + QString::fromUtf8(reason));
    // The reason can be selected and copied, for a report.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box.exec();
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  try {
    vexling::VexlingApp app;
    app.run();
  } catch (const std::exception& error) {
    return report_failed_start(error.what());
  } catch (...) {
    return report_failed_start("unknown error");
  }
}
