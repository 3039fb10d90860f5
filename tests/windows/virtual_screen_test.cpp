#include <gtest/gtest.h>

#include <QGuiApplication>

#include "platform/virtual_screen.h"

namespace vexling::testing {
namespace {

// The system's figures (GetSystemMetrics) against Qt's screens in physical pixels. Wine on
// Xvfb shows one monitor, so only the single-monitor union is checked here.
TEST(VirtualScreen, IsTheUnionOfTheScreensInPhysicalPixels) {
  // On any other platform virtual_screen answers from Qt's screens itself.
  ASSERT_EQ(QGuiApplication::platformName(), "windows");
  const QRect screens = platform::screens_device_bounds();
  ASSERT_FALSE(screens.isEmpty()) << "Qt sees no screen";
  EXPECT_EQ(platform::virtual_screen(), screens);
}

}  // namespace
}  // namespace vexling::testing
