/*
 * Checks the help line window: its texts and position, the copy buttons, its replacement by a
 * second show() and its place near a screen edge. Buttons are found by object name and their
 * result is read from the application's clipboard, which the test overwrites.
 */
#include "ui/help_line_dialog.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>

namespace vexling {
namespace {

class HelpLineDialogTest : public ::testing::Test {
 protected:
  HelpLineDialogTest() {
    _pet.setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
    _pet.resize(212, 190);
    _pet.move(800, 400);
    _pet.show();
  }

  QStringList texts() const {
    QStringList found;
    for (auto* label : _dialog.window()->findChildren<QLabel*>()) found << label->text();
    return found;
  }
  // The object name is "copy_" plus the number, as in copy_12356. Gives null when there is no such
  // button.
  QPushButton* copy_button(const char* number) const {
    return _dialog.window()->findChild<QPushButton*>(QString("copy_") + number);
  }

  QWidget _pet;
  HelpLineDialog _dialog{&_pet};
};

TEST_F(HelpLineDialogTest, ListsTheLinesBesideThePetAndCopiesEachNumber) {
  _dialog.show();
  ASSERT_NE(_dialog.window(), nullptr);
  EXPECT_TRUE(_dialog.window()->isVisible());
  EXPECT_EQ(_dialog.window()->windowTitle(), "求助热线");
  EXPECT_EQ(texts(),
            (QStringList{"💗 求助热线", "全国心理援助热线：12356", "24小时热线：400-161-9995",
                         "求助热线：010-82951332", "如遇紧急危险，请立即拨打110或120"}));
  // The pet's corner (800, 400) plus (180, 30).
  EXPECT_EQ(_dialog.window()->pos(), QPoint(980, 430));

  for (const char* number : {"400-161-9995", "010-82951332", "12356"}) {
    SCOPED_TRACE(number);
    QPushButton* copy = copy_button(number);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->text(), "复制");
    QTest::mouseClick(copy, Qt::LeftButton);
    // From the second round on the clipboard still holds the previous number, so a click that
    // copies nothing fails here.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), number);
  }

  // A second show replaces the first window; Escape closes it.
  QPointer<QWidget> first = _dialog.window();
  _dialog.show();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // Hidden with its deletion still pending counts as replaced, too.
  EXPECT_TRUE(first.isNull() || !first->isVisible());
  QTest::keyClick(_dialog.window(), Qt::Key_Escape);
  EXPECT_EQ(_dialog.window(), nullptr);
}

TEST_F(HelpLineDialogTest, StaysOnTheScreenWhenThePetSitsAtItsEdge) {
  const QRect available = _pet.screen()->availableGeometry();
  // About 100 px of the pet stay on the screen. The usual offset of 180 would start the window
  // beyond the right edge, so it has to be moved.
  _pet.move(available.right() - 100, available.bottom() - 100);
  _dialog.show();
  EXPECT_TRUE(available.contains(_dialog.window()->geometry())) << available.width();
}

}  // namespace
}  // namespace vexling
