/*
 * Walks a setup dialog from its welcome page through three questions to a closing page and checks
 * the record it reports. The tests press buttons by their visible text, as a user would, and the
 * fixture's callback collects the reported records in _reports. Nothing may be reported before the
 * last button is pressed, and closing early or a throwing callback must not lose the answers
 * already given. Placement next to the pet and the modal grab are checked separately.
 */
#include "ui/onboarding_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <memory>
#include <stdexcept>
#include <vector>

#include "ui_test_support.h"

namespace vexling {
namespace {

// The visible texts of the current page, top to bottom.
template <class W>
QStringList visible_texts(const QWidget* window) {
  QStringList texts;
  // findChildren() also returns widgets on hidden pages. isVisible() is true just when the
  // ancestors are shown too, so the window must be open for this to find anything.
  for (auto* w : window->findChildren<W*>()) {
    if (w->isVisible()) texts << w->text();
  }
  return texts;
}

// Looks at visible buttons alone, so a button of another page cannot be pressed by mistake. The
// assertion returns from this helper, not from the calling test, which then carries on. Events are
// processed at the end so that the page change is complete before the next lookup.
void click(const QWidget* window, const QString& text) {
  QPushButton* target = nullptr;
  for (auto* b : window->findChildren<QPushButton*>()) {
    if (b->isVisible() && b->text() == text) target = b;
  }
  ASSERT_NE(target, nullptr) << text.toStdString();
  target->click();
  QCoreApplication::processEvents();
}

class OnboardingDialogTest : public ::testing::Test {
 protected:
  OnboardingDialogTest() {
    _pet.setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
    _pet.resize(212, 190);
    _pet.move(800, 400);
    _pet.show();
  }

  // The callback writes into the fixture, so the dialog must not outlive it; the tests keep it in
  // a local variable.
  std::unique_ptr<OnboardingDialog> make_dialog() {
    return std::make_unique<OnboardingDialog>(
        &_pet, [this](const Record& answers) { _reports.push_back(answers); });
  }

  QWidget _pet;
  std::vector<Record> _reports;
};

TEST_F(OnboardingDialogTest, WalksThePagesAndReportsTheChosenCodesOnce) {
  // codes[i] is the number expected for pressing answers[i].
  struct Case {
    const char* answers[3];
    std::int64_t codes[3];
  };
  // Together these press every answer button.
  const Case cases[] = {
      {{"没有", "6次以上，吐槽达人", "睡眠很好，一觉到天亮"}, {0, 4, 1}},
      {{"不确定/不想回答", "0-1次，很少吐槽", "经常失眠，很难入睡或早醒"}, {2, 1, 4}},
      {{"是，有新增或升级", "2-3次，偶尔吐槽", "偶尔失眠，睡眠质量不太好"}, {1, 2, 3}},
      {{"是，有新增或升级", "4-5次，经常吐槽", "睡眠还行，偶尔睡不好"}, {1, 3, 2}},
  };
  // Button order on the pages, which is not the order of the codes: the last page starts with the
  // answer coded 4 and ends with the one coded 1, and on the first page the second button is coded
  // 0.
  const QStringList pages[] = {
      {"是，有新增或升级", "没有", "不确定/不想回答"},
      {"0-1次，很少吐槽", "2-3次，偶尔吐槽", "4-5次，经常吐槽", "6次以上，吐槽达人"},
      {"经常失眠，很难入睡或早醒", "偶尔失眠，睡眠质量不太好", "睡眠还行，偶尔睡不好",
       "睡眠很好，一觉到天亮"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers[0]);
    _reports.clear();
    auto dialog = make_dialog();
    dialog->show();
    QWidget* window = dialog->window();
    EXPECT_TRUE(visible_texts<QLabel>(window).contains(QStringLiteral("👋 欢迎使用Vexling！")));
    EXPECT_EQ(visible_texts<QPushButton>(window), QStringList{QStringLiteral("开始设置 →")});
    click(window, QStringLiteral("开始设置 →"));
    for (int q = 0; q < 3; ++q) {
      EXPECT_TRUE(visible_texts<QLabel>(window).contains(QStringLiteral("📋 问题 %1/3").arg(q + 1)));
      EXPECT_EQ(visible_texts<QPushButton>(window), pages[q]);
      click(window, QString::fromUtf8(c.answers[q]));
    }
    EXPECT_TRUE(visible_texts<QLabel>(window).contains(QStringLiteral("✅ 设置完成！")));
    // Answering the last question is not enough; the report waits for the button on the closing
    // page.
    EXPECT_TRUE(_reports.empty());
    click(window, QStringLiteral("开始使用 🎉"));
    // The first case, for example, must give has_nodule 0, daily_freq 4 and stress_level 1.
    const Record expected{
        {"has_nodule", c.codes[0]}, {"daily_freq", c.codes[1]}, {"stress_level", c.codes[2]}};
    EXPECT_EQ(_reports, std::vector<Record>{expected});
    EXPECT_FALSE(dialog->is_visible());
  }
}

TEST_F(OnboardingDialogTest, ClosingOnAQuestionReportsNothingAndShowResumesThere) {
  auto dialog = make_dialog();
  dialog->show();
  click(dialog->window(), QStringLiteral("开始设置 →"));
  click(dialog->window(), QStringLiteral("没有"));
  // Step 2 is the second question: one click left the welcome page and one answered question 1.
  ASSERT_EQ(dialog->step(), 2);
  dialog->window()->close();  // the title bar's close
  QCoreApplication::processEvents();
  EXPECT_FALSE(dialog->is_visible());
  EXPECT_TRUE(_reports.empty());

  // Shown again it continues on question 2 with the answer given before.
  dialog->show();
  EXPECT_TRUE(visible_texts<QLabel>(dialog->window()).contains(QStringLiteral("📋 问题 2/3")));
  click(dialog->window(), QStringLiteral("2-3次，偶尔吐槽"));
  click(dialog->window(), QStringLiteral("睡眠还行，偶尔睡不好"));
  click(dialog->window(), QStringLiteral("开始使用 🎉"));
  ASSERT_EQ(_reports.size(), 1u);
  // This answer was pressed before the window was closed, so it shows that the dialog object kept
  // it.
  EXPECT_EQ(_reports[0].integer("has_nodule"), 0);
  EXPECT_EQ(_reports[0].integer("daily_freq"), 2);
  EXPECT_EQ(_reports[0].integer("stress_level"), 2);
}

TEST_F(OnboardingDialogTest, OpensAboveThePetAsAFixedModalWindowKeptOnScreen) {
  struct Case {
    QPoint pet;
    QPoint window;  // of the frame; fitted: moved inside the screen instead
    bool fitted = false;
  };
  // The wanted corner is the pet's minus (130, 170): (800, 400) gives (670, 230). For (100, 100)
  // that is (-30, -70), and both coordinates are raised to 50. For (150, 500) it is (20, 330), so
  // x alone is raised.
  const Case cases[] = {
      {{800, 400}, {670, 230}},
      {{100, 100}, {50, 50}},
      {{150, 500}, {50, 330}},   // only one coordinate raised to 50
      {{1800, 1000}, {}, true},  // would reach past the screen's right and bottom
  };
  const QRect screen = QApplication::primaryScreen()->availableGeometry();
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "pet at " << c.pet.x() << "," << c.pet.y());
    _pet.move(c.pet);
    auto dialog = make_dialog();
    dialog->show();
    QWidget* window = dialog->window();
    const QRect frame = window->frameGeometry();
    // bottomRight() is the last pixel inside the screen, hence the added 1. On a screen from 0 to
    // 1919, a frame 420 wide must start at 1919 - 420 + 1 = 1500.
    const QPoint expected =
        c.fitted ? screen.bottomRight() - QPoint(frame.width(), frame.height()) + QPoint(1, 1)
                 : c.window;
    EXPECT_EQ(window->pos(), expected);
    EXPECT_TRUE(screen.contains(frame));
    EXPECT_EQ(window->size(), QSize(420, 340));
    // Equal minimum and maximum sizes are what make the window impossible to resize.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vexling - 初始设置"));
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(window->parentWidget(), &_pet);
    EXPECT_EQ(QApplication::activeModalWidget(), window);
  }
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);  // the grab ends with the window
}

TEST_F(OnboardingDialogTest, AFailingCallbackKeepsTheWindowAndTheAnswers) {
  int calls = 0;
  OnboardingDialog dialog(&_pet, [&](const Record& answers) {
    // Fails on the first call and succeeds from the second on, so the same dialog can be tried
    // again.
    if (++calls == 1) throw std::runtime_error("database is locked");
    _reports.push_back(answers);
  });
  dialog.show();
  for (const char* text : {"开始设置 →", "是，有新增或升级", "0-1次，很少吐槽",
                           "经常失眠，很难入睡或早醒", "开始使用 🎉"}) {
    click(dialog.window(), QString::fromUtf8(text));
  }
  ASSERT_TRUE(dialog.is_visible());
  EXPECT_TRUE(_reports.empty());
  // Pressing the button again works only if the closing page is still showing. The record below
  // then proves that the three answers survived the failure.
  click(dialog.window(), QStringLiteral("开始使用 🎉"));
  EXPECT_EQ(_reports, (std::vector<Record>{Record{{"has_nodule", std::int64_t{1}},
                                                  {"daily_freq", std::int64_t{1}},
                                                  {"stress_level", std::int64_t{4}}}}));
  EXPECT_FALSE(dialog.is_visible());
}

}  // namespace
}  // namespace vexling
