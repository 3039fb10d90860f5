// One QApplication for the whole test program. Without a platform named in the environment
// it runs offscreen on one 1920 x 1080 screen, so test discovery needs no display either.
#include <gtest/gtest.h>

#include <QApplication>
#include <QStandardPaths>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" VEXLING_OFFSCREEN_CONFIG);
  }
  // Offscreen finds fonts through fontconfig on Linux, but on Windows only in the folder
  // QT_QPA_FONTDIR names (else Qt's own, which holds none): there it gets the system's.
  const QStringList system_fonts = QStandardPaths::standardLocations(QStandardPaths::FontsLocation);
  if (!qEnvironmentVariableIsSet("QT_QPA_FONTDIR") && !system_fonts.isEmpty()) {
    qputenv("QT_QPA_FONTDIR", system_fonts.last().toLocal8Bit());
  }
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
