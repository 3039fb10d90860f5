#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include "platform/virtual_screen.h"

namespace vexling::testing {
namespace {

// Wine on Xvfb shows one monitor; the case checks the system's figures against Qt's screens
// brought to physical pixels (each screen's geometry times its device pixel ratio).
TEST(VirtualScreen, IsTheUnionOfTheScreensInPhysicalPixels) {
  QRect expected;
  for (const QScreen* screen : QGuiApplication::screens()) {
    const qreal ratio = screen->devicePixelRatio();
    const QRect logical = screen->geometry();
    expected |= QRect(qRound(logical.x() * ratio), qRound(logical.y() * ratio),
                      qRound(logical.width() * ratio), qRound(logical.height() * ratio));
  }
  ASSERT_FALSE(expected.isEmpty()) << "Qt sees no screen";
  EXPECT_EQ(platform::virtual_screen(), expected);
}

}  // namespace
}  // namespace vexling::testing
