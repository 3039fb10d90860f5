/*
 * Exercises the window that offers full-screen and region captures: its layout, its lifetime and
 * what follows a saved or cancelled capture. Each test opens choosers on the fixture's pet and
 * screenshot manager. Modal dialogs are answered by callbacks armed with on_next_modal before the
 * click, since the click does not return until the dialogs are closed. QPointers tell whether a
 * chooser has been deleted.
 */
#include "ui/capture_chooser.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "support/temp_dir.h"
#include "ui/modal_support.h"
#include "ui/screenshot.h"
#include "ui/ui_test_support.h"

namespace vexling {
namespace {

using namespace vexling::testing;

class CaptureChooserTest : public ::testing::Test {
 protected:
  CaptureChooserTest() {
    // Without a frame the position set below is that of the widget itself, which the expected
    // chooser position builds on.
    _pet.setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
    _pet.resize(212, 190);
    _pet.move(800, 400);
    _pet.show();
  }

  // Closed windows delete themselves later; outside a running event loop, do it now.
  static void flush_deletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  static QList<QPushButton*> buttons(QWidget* chooser) {
    return chooser->findChildren<QPushButton*>();
  }

  TempDataDir _data;
  FixedClock _clock{LocalDateTime{2024, 5, 1, 12, 0, 0, 0}};
  // Built from _clock, so it must be declared after it.
  ScreenshotManager _manager{_clock};
  QWidget _pet;
};

TEST_F(CaptureChooserTest, ThreeButtonsFitInAFixedWindowBesideThePet) {
  QPointer<CaptureChooser> chooser = new CaptureChooser(&_pet, _manager);
  EXPECT_EQ(chooser->windowTitle(), QStringLiteral("截图选项"));
  // The pet's corner (800, 400) plus (100, 50).
  EXPECT_EQ(chooser->pos(), QPoint(900, 450));
  EXPECT_TRUE(chooser->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(chooser->minimumSize(), chooser->maximumSize());  // not resizable
  EXPECT_GE(chooser->width(), 200);
  EXPECT_GE(chooser->height(), 120);

  const auto list = buttons(chooser);
  ASSERT_EQ(list.size(), 3);
  EXPECT_EQ(list[0]->text(), QStringLiteral("📷 全屏截图"));
  EXPECT_EQ(list[1]->text(), QStringLiteral("✂️ 区域截图"));
  EXPECT_EQ(list[2]->text(), QStringLiteral("取消"));
  // The buttons have to stay inside a 20 px margin on each side.
  const QRect inner = chooser->rect().adjusted(20, 20, -20, -20);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(inner.contains(list[i]->geometry())) << i;
    EXPECT_GE(list[i]->height(), list[i]->sizeHint().height()) << i;
    if (i > 0) {
      // QRect::bottom() is y + height - 1, hence the extra 1: a button at y 20 with height 30 has
      // bottom 49, and the next one at y 60 gives 60 - 49 - 1 = 10.
      EXPECT_EQ(list[i]->y() - list[i - 1]->geometry().bottom() - 1, 10);
    }
  }

  QTest::mouseClick(list[2], Qt::LeftButton);
  flush_deletes();
  EXPECT_TRUE(chooser.isNull());
}

TEST_F(CaptureChooserTest, ASavedCaptureIsConfirmedAndACancelledOneIsNot) {
  QPointer<CaptureChooser> chooser = new CaptureChooser(&_pet, _manager);
  const std::string target = (_data.path() / "full.png").string();

  QString title, message;
  on_next_modal([&](QWidget* modal) {
    auto* files = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(files, nullptr);
    type_file_name(files, QString::fromStdString(target));
    // accept() is protected in QFileDialog but public in QDialog; the virtual call still reaches
    // the file dialog's own version.
    static_cast<QDialog*>(files)->accept();
    // Armed only after the file dialog has been accepted, so that the next modal found is the
    // message box.
    on_next_modal([&](QWidget* box) {
      title = box->windowTitle();
      message = static_cast<QMessageBox*>(box)->text();
      static_cast<QDialog*>(box)->accept();
    });
  });
  QTest::mouseClick(buttons(chooser)[0], Qt::LeftButton);
  EXPECT_EQ(title, QStringLiteral("截图成功"));
  EXPECT_EQ(message, QStringLiteral("全屏截图已保存到:\n") +
                         QDir::toNativeSeparators(QString::fromStdString(target)));
  // Reading the file back shows that a picture was written; an unreadable file would give a null
  // image of size 0 x 0.
  EXPECT_EQ(QImage(QString::fromStdString(target)).size(), QSize(1920, 1080));
  ASSERT_FALSE(chooser.isNull());  // stays open

  bool boxed = false;
  // No box is expected here, so this watcher would go on waiting with references to locals. It is
  // deleted by hand below; if it is already gone, the QPointer is null and the delete does
  // nothing.
  QPointer<QTimer> box_watch;
  on_next_modal([&](QWidget* modal) {
    static_cast<QDialog*>(modal)->reject();
    box_watch = on_next_modal([&](QWidget* box) {
      boxed = true;
      static_cast<QDialog*>(box)->accept();
    });
  });
  QTest::mouseClick(buttons(chooser)[0], Qt::LeftButton);
  // Gives a late message box time to appear before its absence is asserted.
  run_events(100);
  delete box_watch;
  EXPECT_FALSE(boxed);
  EXPECT_FALSE(chooser.isNull());
  delete chooser;
}

TEST_F(CaptureChooserTest, EscapeOnTheRegionOverlayOpensNoFileDialog) {
  QPointer<CaptureChooser> chooser = new CaptureChooser(&_pet, _manager);
  bool modal_seen = false;
  QPointer<QTimer> watch;
  // Events are first processed after capture_region() has been entered, so by the time this runs
  // the overlay must exist.
  QTimer::singleShot(0, [&] {
    QWidget* overlay = _manager.region_window();
    ASSERT_NE(overlay, nullptr);
    QTest::keyClick(overlay, Qt::Key_Escape);
    // Starts watching after Escape, to catch a save dialog that would follow the overlay.
    watch = on_next_modal([&](QWidget* modal) {
      modal_seen = true;
      static_cast<QDialog*>(modal)->reject();
    });
  });
  chooser->capture_region();
  run_events(100);
  delete watch;
  EXPECT_FALSE(modal_seen);
  delete chooser;
}

TEST_F(CaptureChooserTest, EachOpeningIsItsOwnWindow) {
  QPointer<CaptureChooser> first = new CaptureChooser(&_pet, _manager);
  QPointer<CaptureChooser> second = new CaptureChooser(&_pet, _manager);
  EXPECT_NE(first.data(), second.data());
  // The test never calls show(): construction alone must make each window visible.
  EXPECT_TRUE(first->isVisible() && second->isVisible());
  first->close();
  flush_deletes();
  EXPECT_TRUE(first.isNull());
  EXPECT_TRUE(second->isVisible());
  delete second;
}

}  // namespace
}  // namespace vexling
