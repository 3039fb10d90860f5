/*
 * Exercises a chat dialog that opens next to a pet widget: where it appears, what it submits, and
 * when it closes or keeps its text. The fixture's dialog hands submitted text to a lambda that
 * appends it to _submitted and answers with _outcome, so a test sets the outcome before it submits
 * and reads the list afterwards. Submission is driven by Ctrl+Return, by the send button, or by
 * calling _submit() directly. show() comes first in these tests, because the window, its buttons
 * and its text box are looked up after it and a second show() replaces the window.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <stdexcept>

#include "ui/input_panel.h"

namespace vexling {
namespace {

class ChatDialogTest : public ::testing::Test {
 protected:
  // The fixed position is what the expected coordinates below are measured from, and the frameless
  // flag keeps a title bar from shifting it.
  ChatDialogTest() {
    _pet.setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
    _pet.resize(212, 190);
    _pet.move(800, 400);
    _pet.show();
  }

  // Replaces the whole text rather than typing it, so just the final key goes through the key
  // handling. The event loop then runs once so that queued work is done before the caller checks.
  void type_and(const QString& text, Qt::KeyboardModifiers mods, Qt::Key key) {
    _dialog.text_input()->setPlainText(text);
    QTest::keyClick(_dialog.text_input(), key, mods);
    QCoreApplication::processEvents();
  }

  // Searches the current window, so call it after show(). Gives the first button with exactly this
  // text, or null if there is none.
  QPushButton* button(const QString& text) {
    for (auto* b : _dialog.window()->findChildren<QPushButton*>()) {
      if (b->text() == text) return b;
    }
    return nullptr;
  }

  QWidget _pet;
  std::vector<std::string> _submitted;
  // The lambda reads _outcome when it is called, not when it is made, so _outcome may be declared
  // after the dialog as long as construction submits nothing. Declared after _pet, the dialog is
  // destroyed before the widget it points to.
  ChatDialog _dialog{&_pet, [this](const std::string& text) {
                       _submitted.push_back(text);
                       return _outcome;
                     }};
  ChatDialog::Submit _outcome = ChatDialog::Submit::Taken;
};

TEST_F(ChatDialogTest, OpensBesideThePetWithItsTextsAndSize) {
  _dialog.show();
  ASSERT_TRUE(_dialog.is_visible());
  QWidget* window = _dialog.window();
  // The pet's corner is (800, 400), so the dialog starts 180 to the right and 30 down: (980, 430).
  EXPECT_EQ(window->geometry(), QRect(980, 430, 320, 150));
  EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
  QStringList labels;
  for (auto* label : window->findChildren<QLabel*>()) labels << label->text();
  EXPECT_TRUE(labels.contains(QStringLiteral("💢 吐槽一下")));
  EXPECT_NE(button(QStringLiteral("✕")), nullptr);
  EXPECT_NE(button(QStringLiteral("发送")), nullptr);
  // Where the platform gives no window the focus, focusWindow() is null and the focus check is
  // waived.
  EXPECT_TRUE(_dialog.text_input()->hasFocus() || !QApplication::focusWindow());
}

TEST_F(ChatDialogTest, SubmitsTrimmedTextAndIgnoresBlankInput) {
  struct Case {
    QString typed;
    std::vector<std::string> submitted;
  };
  // U+3000, the ideographic space, is trimmed like ASCII blanks, while a line break between two
  // lines survives. The last case trims to nothing and must not reach the callback.
  const Case cases[] = {
      {QStringLiteral("  老板又画饼了\n"), {"老板又画饼了"}},
      {QStringLiteral("\u3000第一行\n第二行 "), {"第一行\n第二行"}},
      {QStringLiteral(" \n\u3000\t"), {}},
  };
  for (const Case& c : cases) {
    _submitted.clear();
    _dialog.show();
    type_and(c.typed, Qt::ControlModifier, Qt::Key_Return);
    EXPECT_EQ(_submitted, c.submitted) << c.typed.toStdString();
    // Blank input leaves the dialog open; accepted text closes it.
    EXPECT_EQ(_dialog.is_visible(), c.submitted.empty()) << c.typed.toStdString();
  }
  _submitted.clear();
  _dialog.show();
  _dialog.text_input()->setPlainText(QStringLiteral("按钮发送"));
  button(QStringLiteral("发送"))->click();
  EXPECT_EQ(_submitted, std::vector<std::string>{"按钮发送"});
  EXPECT_FALSE(_dialog.is_visible());
}

TEST_F(ChatDialogTest, EnterBreaksTheLineAndEscapeCloses) {
  _dialog.show();
  _dialog.text_input()->setPlainText(QStringLiteral("累"));
  _dialog.text_input()->moveCursor(QTextCursor::End);
  QTest::keyClick(_dialog.text_input(), Qt::Key_Return);
  EXPECT_EQ(_dialog.text_input()->toPlainText(), QStringLiteral("累\n"));
  EXPECT_TRUE(_submitted.empty());
  QTest::keyClick(_dialog.text_input(), Qt::Key_Escape);
  QCoreApplication::processEvents();
  EXPECT_FALSE(_dialog.is_visible());
  EXPECT_TRUE(_submitted.empty());
}

TEST_F(ChatDialogTest, ASecondShowGivesAFreshEmptyDialog) {
  _dialog.show();
  _dialog.text_input()->setPlainText(QStringLiteral("写了一半"));
  // Kept just for comparing addresses after the second show(); it must not be dereferenced then.
  QWidget* first = _dialog.window();
  _dialog.show();
  EXPECT_TRUE(_dialog.is_visible());
  EXPECT_NE(_dialog.window(), first);
  EXPECT_TRUE(_dialog.text_input()->toPlainText().isEmpty());
  EXPECT_EQ(_dialog.window()->pos(), QPoint(980, 430));
}

TEST_F(ChatDialogTest, AFailingSubmitKeepsTheTextAndTheDialog) {
  ChatDialog failing(&_pet, [](const std::string&) -> ChatDialog::Submit {
    throw std::runtime_error("disk full");
  });
  failing.show();
  failing.text_input()->setPlainText(QStringLiteral("别丢下我"));
  // The exception has to be caught inside _submit(), since one that escaped would end the test as
  // a failure.
  failing._submit();
  EXPECT_TRUE(failing.is_visible());
  EXPECT_EQ(failing.text_input()->toPlainText(), QStringLiteral("别丢下我"));
}

TEST_F(ChatDialogTest, ATextOverOneMebibyteIsKeptAndRefusedWithTheLimitMessage) {
  // "烦" is three bytes of UTF-8: one "a" and 349525 of them make exactly 1 MiB.
  QString at_limit = QStringLiteral("a");
  at_limit += QString(349525, QChar(0x70E6));
  struct Case {
    QString typed;
    bool taken;
  };
  // The first case is 5 bytes over the limit until its surrounding blanks are trimmed; the second
  // is 1048577 bytes, one too many, with nothing to trim.
  const Case cases[] = {
      {QStringLiteral("  \n") + at_limit + QStringLiteral(" \n"), true},  // trimmed first
      {at_limit + QStringLiteral("b"), false},
  };
  for (const Case& c : cases) {
    // The length tells the cases apart without printing a mebibyte of text.
    SCOPED_TRACE(c.typed.size());
    _submitted.clear();
    _dialog.show();
    _dialog.text_input()->setPlainText(c.typed);
    _dialog._submit();
    EXPECT_EQ(_submitted.size(), c.taken ? 1u : 0u);
    EXPECT_EQ(_dialog.is_visible(), !c.taken);
    if (c.taken) {
      EXPECT_EQ(_submitted[0].size(), std::size_t{1} << 20);
      continue;
    }
    EXPECT_EQ(_dialog.text_input()->toPlainText(), c.typed);
    EXPECT_TRUE(_dialog.status()->isVisible());
    EXPECT_EQ(_dialog.status()->text(), TOO_LONG_TEXT);
    // Showing the status line must not make the window grow.
    EXPECT_EQ(_dialog.window()->size(), QSize(320, 150));

    // Cut down, the same dialog sends it.
    _dialog.text_input()->setPlainText(QStringLiteral("短一点"));
    _dialog._submit();
    EXPECT_EQ(_submitted, std::vector<std::string>{"短一点"});
    EXPECT_FALSE(_dialog.is_visible());
  }
}

TEST_F(ChatDialogTest, WhileSavingItSaysSoTakesNoSecondSubmitAndEndsAsTheSaveDoes) {
  // With this outcome the dialog stays open after the callback returns and waits for
  // finish_saving() to say how the save ended.
  _outcome = ChatDialog::Submit::Saving;
  _dialog.show();
  _dialog.text_input()->setPlainText(QStringLiteral("锁住了"));
  _dialog._submit();
  EXPECT_TRUE(_dialog.is_saving());
  EXPECT_TRUE(_dialog.status()->isVisible());
  EXPECT_EQ(_dialog.status()->text(), SAVING_TEXT);
  // The text is not blank, so the pending save is the one reason left to refuse it. Setting the
  // same words again keeps the later text check valid.
  type_and(QStringLiteral("锁住了"), Qt::ControlModifier, Qt::Key_Return);
  EXPECT_EQ(_submitted.size(), 1u) << "a second submit while saving";

  _dialog.finish_saving(false);  // not stored: the text stays for another try
  EXPECT_TRUE(_dialog.is_visible());
  EXPECT_FALSE(_dialog.is_saving());
  EXPECT_FALSE(_dialog.status()->isVisible());
  EXPECT_EQ(_dialog.text_input()->toPlainText(), QStringLiteral("锁住了"));

  // A failed save must release the block, so this submit reaches the callback and makes the count
  // 2.
  _dialog._submit();
  EXPECT_EQ(_submitted.size(), 2u);
  _dialog.finish_saving(true);
  EXPECT_FALSE(_dialog.is_visible());

  // Closing the dialog gives its save up.
  _dialog.show();
  _dialog.text_input()->setPlainText(QStringLiteral("算了"));
  _dialog._submit();
  QTest::keyClick(_dialog.text_input(), Qt::Key_Escape);
  EXPECT_FALSE(_dialog.is_saving());
  EXPECT_FALSE(_dialog.is_visible());
}

TEST_F(ChatDialogTest, AClickOnSendWithNothingTypedLeavesTheFocusInTheTextBox) {
  _dialog.show();
  // focusWidget() is null unless a window is active, so the window is activated first and the
  // starting focus asserted.
  QApplication::setActiveWindow(_dialog.window());
  _dialog.text_input()->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), _dialog.text_input());
  // A simulated mouse press can move the focus to the button, which click() would not do.
  QTest::mouseClick(button(QStringLiteral("发送")), Qt::LeftButton);
  QCoreApplication::processEvents();
  EXPECT_TRUE(_submitted.empty());
  EXPECT_TRUE(_dialog.is_visible());
  EXPECT_EQ(QApplication::focusWidget(), _dialog.text_input());
}

TEST_F(ChatDialogTest, StaysOnTheScreenWhenThePetIsAtItsEdge) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // The pet's corner is 100 from the right edge and 50 from the bottom, so the usual offset of 180
  // and the height of 150 would both leave the screen.
  _pet.move(screen.right() - 100, screen.bottom() - 50);
  _dialog.show();
  EXPECT_TRUE(screen.contains(_dialog.window()->geometry())) << screen.width();
}

}  // namespace
}  // namespace vexling
