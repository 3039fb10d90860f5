#include "ui/grudge_detail_dialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace vexling {
namespace {

class GrudgeDetailDialogTest : public ::testing::Test {
 protected:
  GrudgeDetailDialogTest() {
    _pet.setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
    _pet.resize(212, 190);
    _pet.move(800, 400);
    _pet.show();
  }

  // Passes the same state word for each level, so the word in the expected texts is this argument
  // and is not derived from the level.
  QStringList lines(int level, double grudge, const MoodSummary& summary) {
    _dialog.show(level, grudge, "明显烦躁", summary);
    QStringList texts;
    for (auto* label : _dialog.window()->findChildren<QLabel*>()) texts << label->text();
    return texts;
  }

  QWidget _pet;
  // Declared after _pet, so it is destroyed while the pet still exists.
  GrudgeDetailDialog _dialog{&_pet};
};

TEST_F(GrudgeDetailDialogTest, ShowsTodaysFiguresWithAtMostFiveKeywords) {
  MoodSummary busy;
  busy.count = 7;
  busy.avg_grudge = 52.3;
  busy.max_grudge = 80.0;
  busy.has_grudges = true;
  busy.trend = "escalating";
  busy.keywords = {"加班", "老板", "开会", "烦", "累", "周报"};
  // The exact value 37.46 is rounded to 37.5, and the sixth keyword, "周报", is dropped.
  EXPECT_EQ(lines(40, 37.46, busy),
            (QStringList{"📊 怨气: 40%", "状态: 明显烦躁  |  精确值: 37.5%", "— 今日心情 —",
                         "吐槽次数: 7", "平均怨气: 52.3%", "最高怨气: 80.0%", "趋势: 📈 持续升温",
                         "高频词: 加班, 老板, 开会, 烦, 累"}));
  // The pet's corner (800, 400) plus (180, 30).
  EXPECT_EQ(_dialog.window()->geometry(), QRect(980, 430, 260, 240));
}

TEST_F(GrudgeDetailDialogTest, ADayWithoutComplaintsShowsZerosAndNoKeywordLine) {
  // Average and maximum read "0%" here, without the decimal that the exact value keeps.
  EXPECT_EQ(lines(0, 0.0, MoodSummary{}),
            (QStringList{"📊 怨气: 0%", "状态: 明显烦躁  |  精确值: 0.0%", "— 今日心情 —",
                         "吐槽次数: 0", "平均怨气: 0%", "最高怨气: 0%", "趋势: 😐 暂无趋势"}));
}

TEST_F(GrudgeDetailDialogTest, HistoryButtonRunsTheCallbackSetAfterShow) {
  _dialog.show(10, 12.0, "微微不爽", MoodSummary{});
  QPushButton* history = nullptr;
  for (auto* b : _dialog.window()->findChildren<QPushButton*>()) {
    if (b->text() == "📈 历史") history = b;
  }
  ASSERT_NE(history, nullptr);
  history->click();  // no callback yet: nothing happens
  int opened = 0;
  // Must reach the button of a window that is already open.
  _dialog.set_history_callback([&] { ++opened; });
  history->click();
  EXPECT_EQ(opened, 1);
}

TEST_F(GrudgeDetailDialogTest, TrendTexts) {
  // Empty and unknown trends fall back to the neutral text.
  const std::pair<const char*, const char*> trends[] = {
      {"escalating", "📈 持续升温"}, {"cooling", "📉 逐渐冷却"}, {"stable", "➡️ 保持稳定"},
      {"neutral", "😐 暂无趋势"},    {"", "😐 暂无趋势"},        {"sideways", "😐 暂无趋势"}};
  for (const auto& [trend, text] : trends) {
    EXPECT_EQ(GrudgeDetailDialog::trend_text(trend), text) << trend;
  }
}

TEST_F(GrudgeDetailDialogTest, ReplacedByTheNextShowAndClosedByEscape) {
  _dialog.show(10, 12.0, "微微不爽", MoodSummary{});
  // Becomes null by itself when the window is destroyed.
  QPointer<QWidget> first = _dialog.window();
  _dialog.show(20, 18.0, "有点烦", MoodSummary{});
  QCoreApplication::processEvents();
  // Outside a running event loop processEvents() may leave deferred deletes queued, so they are
  // sent explicitly.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(first.isNull());
  QTest::keyClick(_dialog.window(), Qt::Key_Escape);
  EXPECT_EQ(_dialog.window(), nullptr);
}

}  // namespace
}  // namespace vexling
