// One QApplication for the whole test program. Without a platform named in the environment
// it runs offscreen on one 1920 x 1080 screen, so test discovery needs no display either.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" VEXLING_OFFSCREEN_CONFIG);
  }
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
