#include "ui/screenshot_dialog.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <stdexcept>
#include <vector>

#include "ui/clipboard_writer.h"
#include "ui/ui_test_support.h"

namespace vexling {
namespace {

using vexling::testing::run_until;

class RecordingWriter final : public ClipboardWriter {
 public:
  // The failure check comes first, so a write that throws leaves the record unchanged.
  void write(const std::string& text) override {
    if (fail) throw std::runtime_error("clipboard busy");
    written.push_back(text);
  }
  std::vector<std::string> written;
  bool fail = false;
};

class ScreenshotDialogTest : public ::testing::Test {
 protected:
  // Frameless, so the frame adds no offset: the pet's top-left (800, 400) is the base for the
  // dialog positions expected below.
  ScreenshotDialogTest() {
    _pet.setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
    _pet.resize(212, 190);
    _pet.move(800, 400);
    _pet.show();
  }

  // Texts come in child order, which the tests rely on: index 0 is the title, index 1 the saved
  // path.
  QStringList labels(const ScreenshotDialog& dialog) const {
    QStringList texts;
    for (auto* label : dialog.window()->findChildren<QLabel*>()) texts << label->text();
    return texts;
  }
  // Matches the whole caption, emoji included; nullptr when no button has it.
  QPushButton* button(const ScreenshotDialog& dialog, const QString& text) const {
    for (auto* b : dialog.window()->findChildren<QPushButton*>()) {
      if (b->text() == text) return b;
    }
    return nullptr;
  }

  // Outlives the dialogs, which are locals of the test bodies and hold its address.
  QWidget _pet;
};

TEST_F(ScreenshotDialogTest, ShowsTheTypeMarkThePathAndTheReadOnlyText) {
  const std::pair<const char*, const char*> marks[] = {{"crazy", "📷 合影 🔥"},
                                                       {"yinyang", "📷 合影 😏"},
                                                       {"tucao", "📷 合影 💢"},
                                                       {"other", "📷 合影 📷"},
                                                       {"", "📷 合影 📷"}};
  ScreenshotDialog dialog(&_pet);
  for (const auto& [type, title] : marks) {
    dialog.show("/tmp/cards/vexling_50%_20240501_123456.png", "今天也很烦", type);
    EXPECT_EQ(labels(dialog).value(0), QString::fromUtf8(title)) << type;
  }
  EXPECT_EQ(labels(dialog).value(1),
            QStringLiteral("已保存: ") +
                QDir::toNativeSeparators("/tmp/cards/vexling_50%_20240501_123456.png"));
  EXPECT_EQ(dialog.result_text()->toPlainText(), QStringLiteral("今天也很烦"));
  EXPECT_TRUE(dialog.result_text()->isReadOnly());
  // The pet's (800, 400) plus (180, 30), with room to spare on a 1920 x 1080 screen.
  EXPECT_EQ(dialog.window()->geometry(), QRect(980, 430, 340, 280));
  EXPECT_NE(button(dialog, QStringLiteral("🔄换一条")), nullptr);

  // A long path is cut off, not widening the dialog.
  dialog.show("/tmp/" + std::string(300, 'x') + ".png", "t", "crazy");
  EXPECT_EQ(dialog.window()->size(), QSize(340, 280));
}

TEST_F(ScreenshotDialogTest, CopyUsesTheToolkitClipboardWithoutAWriterAndResetsTheLabel) {
  ScreenshotDialog dialog(&_pet);
  dialog.show("card.png", "  \n 打工人的怒吼 \n", "tucao");
  // A known value first, so the next check proves that the click replaced it.
  QGuiApplication::clipboard()->setText("before");
  QTest::mouseClick(dialog.copy_button(), Qt::LeftButton);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("打工人的怒吼"));
  EXPECT_EQ(dialog.copy_button()->text(), QStringLiteral("✅已复制"));
  EXPECT_TRUE(run_until([&] { return dialog.copy_button()->text() == "📋复制文案"; }, 2500));
}

TEST_F(ScreenshotDialogTest, CopyGoesToAPresentWriterWhoseErrorsPropagate) {
  RecordingWriter writer;
  ScreenshotDialog dialog(&_pet, &writer);
  QGuiApplication::clipboard()->setText("untouched");
  dialog.show("card.png", " 下班！ ", "crazy");
  // Called directly, because an exception must not travel through Qt's event delivery, as it would
  // from a click.
  dialog._copy_result();
  EXPECT_EQ(writer.written, std::vector<std::string>{"下班！"});
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("untouched"));

  writer.fail = true;
  dialog.show("card.png", "再来", "crazy");
  EXPECT_THROW(dialog._copy_result(), std::runtime_error);
  EXPECT_EQ(dialog.copy_button()->text(), QStringLiteral("📋复制文案"));

  writer.fail = false;
  dialog.show("card.png", " \u3000\n", "crazy");  // only white space: nothing to copy
  dialog._copy_result();
  // Still the one entry from the first copy: neither the failed nor the blank one added any.
  EXPECT_EQ(writer.written.size(), 1u);
  EXPECT_EQ(dialog.copy_button()->text(), QStringLiteral("📋复制文案"));
}

TEST_F(ScreenshotDialogTest, RegenerateMayReplaceTheDialogFromItsOwnButton) {
  ScreenshotDialog dialog(&_pet);
  int calls = 0;
  dialog.set_regenerate_callback([&] {
    ++calls;
    // Runs while the old window's button is still handling its click, so that window has to
    // survive until the handler returns.
    dialog.show("card2.png", "新的一条", "yinyang");  // what the controller does
  });
  dialog.show("card1.png", "第一条", "crazy");
  QPointer<QWidget> first = dialog.window();
  QTest::mouseClick(button(dialog, QStringLiteral("🔄换一条")), Qt::LeftButton);
  EXPECT_EQ(calls, 1);
  // The QPointer turns null once the first window is destroyed, which may take a pass of the event
  // loop.
  EXPECT_TRUE(run_until([&] { return first.isNull(); }));
  EXPECT_EQ(dialog.result_text()->toPlainText(), QStringLiteral("新的一条"));
  EXPECT_EQ(dialog.window()->pos(), QPoint(980, 430));
}

TEST_F(ScreenshotDialogTest, EscapeAndTheCloseButtonClose) {
  ScreenshotDialog dialog(&_pet);
  dialog.show("card.png", "文案", "crazy");
  // Sent to the text field rather than the window: Escape has to work from there too.
  QTest::keyClick(dialog.result_text(), Qt::Key_Escape);
  EXPECT_EQ(dialog.window(), nullptr);
  dialog.show("card.png", "文案", "crazy");
  QTest::mouseClick(button(dialog, QStringLiteral("✕")), Qt::LeftButton);
  EXPECT_EQ(dialog.window(), nullptr);
}

}  // namespace
}  // namespace vexling
