/*
 * Tests the mood history from its parts up to the window that joins them: a calendar of coloured
 * squares, a line chart, then figures and export buttons. Widgets are rendered to images, and
 * pixels are compared at places the widgets themselves report through square_rect() and point().
 * The current day is passed in as TODAY, so results do not depend on the real date. Exports run
 * through the save dialog, which a callback armed before the click answers.
 */
#include "ui/history_window.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileDialog>
#include <QHelpEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolTip>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "modal_support.h"
#include "support/temp_dir.h"
#include "util/paths.h"

namespace vexling {
namespace {

namespace fs = std::filesystem;

constexpr Date TODAY{2024, 5, 7};  // a Tuesday

// Gives each day one complaint and the same keyword, so the tests vary only date, average, peak
// and summary.
MoodDay day(Date date, double avg, double max, std::string summary = "") {
  return MoodDay{date, 1, avg, max, {"加班"}, std::move(summary)};
}

// Peaks 70 (level 70), 85 (level 80) on consecutive days, nothing on 05-03, 30 on 05-04,
// and today's 12.8 (level 10).
std::vector<MoodDay> some_days() {
  return {day({2023, 1, 2}, 50, 50),  // long before the calendar's first day
          day({2024, 5, 1}, 10, 70), day({2024, 5, 2}, 10, 85, "暴怒的一天"),
          day({2024, 5, 4}, 10, 30), day(TODAY, 12.8, 12.8)};
}

QColor hex(const char* text) { return QColor(QString::fromLatin1(text)); }

// grab() paints into a pixmap, so the widget need not be shown.
QImage rendered(QWidget& widget) { return widget.grab().toImage(); }

// toPoint() rounds to the nearest pixel: (10.6, 4.2) reads pixel (11, 4).
QColor pixel(const QImage& image, QPointF at) { return image.pixelColor(at.toPoint()); }

// The colours a few pixels above and below a point: a 2 px antialiased line covers at least
// one of them fully.
QList<QColor> column(const QImage& image, QPointF at) {
  QList<QColor> colors;
  // Seven colours, from three above to three below; the comparison with seven background pixels
  // relies on that count.
  for (int dy = -3; dy <= 3; ++dy) colors << image.pixelColor(at.toPoint() + QPoint(0, dy));
  return colors;
}

TEST(MoodCalendarTest, SquaresTakeThePeaksLevelColourAndGreyWithoutComplaints) {
  const MoodCalendar calendar(some_days(), TODAY);
  EXPECT_EQ(calendar.first_day(), (Date{2023, 11, 13}));  // the Monday 25 weeks back
  EXPECT_EQ(weekday(calendar.first_day()), 0);
  const QImage image = rendered(const_cast<MoodCalendar&>(calendar));
  // 05-01, 05-02 and 05-04 all average 10, so their different colours can only come from the
  // peaks.
  const std::pair<Date, const char*> squares[] = {
      {{2024, 5, 1}, "#F44336"}, {{2024, 5, 2}, "#D32F2F"}, {{2024, 5, 3}, "#3A3A3A"},
      {{2024, 5, 4}, "#CDDC39"}, {TODAY, "#66BB6A"},        {{2023, 11, 13}, "#3A3A3A"}};
  for (const auto& [date, color] : squares) {
    SCOPED_TRACE(iso_date(date));
    const QRect square = calendar.square_rect(date);
    ASSERT_FALSE(square.isEmpty());
    EXPECT_EQ(pixel(image, square.center()), hex(color));
    // day_at() must lead back from a square to its date.
    EXPECT_EQ(calendar.day_at(square.center()), date);
  }
  // Monday on top, one column per week; nothing after today or before the first day.
  EXPECT_EQ(calendar.square_rect({2024, 5, 6}).top(), calendar.square_rect({2023, 11, 13}).top());
  EXPECT_EQ(calendar.square_rect({2024, 5, 6}).left(), calendar.square_rect(TODAY).left());
  EXPECT_TRUE(calendar.square_rect({2024, 5, 8}).isEmpty());
  EXPECT_TRUE(calendar.square_rect({2023, 11, 12}).isEmpty());
  // Two rows of 19 px below Monday the 6th is Wednesday the 8th, which is after today and must
  // show bare background.
  const QRect future(calendar.square_rect({2024, 5, 6}).translated(0, 2 * 19));
  EXPECT_EQ(pixel(image, future.center()), hex("#1E1E1E"));

  EXPECT_EQ(calendar.tooltip_text({2024, 5, 2}),
            "2024-05-02 · 吐槽1次 · 最高85.0% · 平均10.0%\n暴怒的一天");
  // A day without an entry still gets its line with zeros, but no summary below it.
  EXPECT_EQ(calendar.tooltip_text({2024, 5, 3}), "2024-05-03 · 吐槽0次 · 最高0.0% · 平均0.0%");
}

TEST(MoodCalendarTest, HoveringASquareShowsItsDayAsPlainText) {
  std::vector<MoodDay> days = some_days();
  // Index 2 is 05-02. Tooltips interpret markup, so an unescaped tag would turn into bold type and
  // vanish from the text.
  days[2].summary = "<b>老板</b>";
  MoodCalendar calendar(days, TODAY);
  calendar.show();
  const QPoint at = calendar.square_rect({2024, 5, 2}).center();
  // Sent directly, so the test needs neither a real pointer nor the hover delay.
  QHelpEvent help(QEvent::ToolTip, at, calendar.mapToGlobal(at));
  QApplication::sendEvent(&calendar, &help);
  EXPECT_TRUE(QToolTip::text().contains("2024-05-02 · 吐槽1次 · 最高85.0% · 平均10.0%"))
      << QToolTip::text().toStdString();
  EXPECT_TRUE(QToolTip::text().contains("&lt;b&gt;老板&lt;/b&gt;"))
      << QToolTip::text().toStdString();
  // The tooltip belongs to the whole application and would otherwise outlast this test.
  QToolTip::hideText();
}

TEST(MoodChartTest, LinesJoinOnlyNeighbouringDaysAndDotsTakeTheLevelColour) {
  MoodChart chart(some_days(), TODAY);
  const QImage image = rendered(chart);
  const QColor background = hex("#1E1E1E");
  // 05-01 is day 23 of the 30 (today is day 29).
  ASSERT_EQ(chart.day_of(23), (Date{2024, 5, 1}));
  // A straight line between the two days has to pass through this midpoint, which lies clear of
  // the dots at its ends.
  const auto middle = [&](int a, int b, double va, double vb) {
    return (chart.point(a, va) + chart.point(b, vb)) / 2;
  };
  // 05-01 -> 05-02: both lines drawn.
  EXPECT_TRUE(column(image, middle(23, 24, 70, 85)).contains(hex("#FF6B6B")));
  EXPECT_TRUE(column(image, middle(23, 24, 10, 10)).contains(hex("#64B5F6")));
  // 05-02 -> 05-04 across the empty 05-03: neither line.
  const QList<QColor> bare(7, background);
  // The midpoint falls on the empty day 25, just where a line bridging the gap would run.
  EXPECT_EQ(column(image, middle(24, 26, 85, 30)), bare);
  // Both neighbours average 10, so a bridging average line would be level at this height.
  EXPECT_EQ(column(image, chart.point(25, 10)), bare);
  // Dots on the peak line in the level's colour.
  EXPECT_EQ(pixel(image, chart.point(24, 85)), hex("#D32F2F"));
  EXPECT_EQ(pixel(image, chart.point(26, 30)), hex("#CDDC39"));
  // A day without data has no dot.
  EXPECT_EQ(pixel(image, chart.point(25, 50) + QPointF(0, 3)), background);
}

class HistoryWindowTest : public ::testing::Test {
 protected:
  HistoryWindowTest() {
    _pet.setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
    _pet.resize(212, 190);
    _pet.move(800, 400);
    _pet.show();
  }
  QStringList texts() const {
    QStringList out;
    for (auto* label : _window.window()->findChildren<QLabel*>()) out << label->text();
    return out;
  }
  // Gives null when no button has this text, so the text must belong to the window currently
  // shown.
  QPushButton* button(const QString& text) const {
    for (auto* b : _window.window()->findChildren<QPushButton*>()) {
      if (b->text() == text) return b;
    }
    return nullptr;
  }
  // Clicks the button and answers the save dialog with target; returns what it offered.
  QString save_through_dialog(const QString& button_text, const fs::path& target) {
    QString offered;
    // click() below returns only once the dialog has been answered, so offered is filled by then.
    testing::on_next_modal([&](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      ASSERT_NE(dialog, nullptr);
      // Read before a name is typed, while the dialog still holds the window's proposal. value(0)
      // gives an empty string when nothing is selected.
      offered = dialog->selectedFiles().value(0);
      testing::type_file_name(dialog, QString::fromStdString(target.string()));
      static_cast<QDialog*>(dialog)->accept();
    });
    button(button_text)->click();
    return offered;
  }

  testing::TempDir _dir;
  QWidget _pet;
  // Declared after _pet, so it is destroyed first.
  HistoryWindow _window{&_pet};
};

TEST_F(HistoryWindowTest, OpensBesidePetWithCalendarFiguresAndChart) {
  _window.show(some_days(), TODAY, _dir.path().string());
  QWidget* w = _window.window();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), "Vexling - 怨气日历");
  EXPECT_EQ(w->size(), QSize(560, 520));
  EXPECT_EQ(w->pos(), QPoint(800 + 212 + 10, 400));  // right of the pet
  EXPECT_TRUE(texts().contains("📈 怨气日历"));
  // 2023-01-02 lies before the first square, which leaves four days. The peaks 70 and 85 count as
  // high, 30 and 12.8 do not. The longest run is 05-01 and 05-02, as 05-03 is empty.
  EXPECT_TRUE(texts().contains("近26周  吐槽天数 4 · 高怨气天数 2 · 最长连续 2天 · 高频词 加班"));
  EXPECT_FALSE(texts().contains(EMPTY_HISTORY_TEXT));
  EXPECT_NE(_window.chart(), nullptr);
  ASSERT_NE(button("导出CSV…"), nullptr);
  ASSERT_NE(button("保存图片…"), nullptr);

  // Near the right edge of the screen it opens left of the pet instead.
  _pet.move(1600, 400);
  _window.show(some_days(), TODAY, _dir.path().string());
  // On the right the window would start at 1600 + 212 + 10 = 1822 and end at 2382, beyond the
  // screen; on the left it starts at 1030.
  EXPECT_EQ(_window.window()->pos(), QPoint(1600 - 560 - 10, 400));
  QTest::keyClick(_window.window(), Qt::Key_Escape);
  EXPECT_EQ(_window.window(), nullptr);
}

TEST_F(HistoryWindowTest, EmptyHistoryShowsTheEmptyCalendarAndALineInsteadOfTheChart) {
  _window.show({}, TODAY, _dir.path().string());
  EXPECT_TRUE(texts().contains(EMPTY_HISTORY_TEXT));
  EXPECT_EQ(_window.chart(), nullptr);
  const QImage image = rendered(*_window.calendar());
  // The first and the last square, so today is grey as well when it has no data.
  for (const Date date : {_window.calendar()->first_day(), TODAY}) {
    EXPECT_EQ(pixel(image, _window.calendar()->square_rect(date).center()), hex("#3A3A3A"));
  }
}

// Binary mode keeps line endings as they were written, which the comparison with history_csv()
// needs. A file that cannot be opened reads as an empty string.
std::string read_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(HistoryWindowTest, ExportsTheCsvAndThePictureThroughTheSaveDialog) {
  const std::vector<MoodDay> days = some_days();
  _window.show(days, TODAY, _dir.path().string());

  const fs::path csv = _dir.path() / "out.csv";
  // The typed name differs from the offered one, so the test sees both the proposal and that the
  // user's choice is followed.
  const QString offered = save_through_dialog("导出CSV…", csv);
  // The dialog spells paths the toolkit's way ('/'); the system's own way differs on Windows.
  EXPECT_EQ(QDir::toNativeSeparators(offered).toStdString(),
            (fs::canonical(_dir.path()) / "vexling_history_20240507.csv").string());
  const std::string bytes = read_bytes(csv);
  // The UTF-8 byte order mark, by which spreadsheet programs recognise the encoding.
  EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
  // history_csv() includes the mark itself, so the file must equal its result byte for byte.
  EXPECT_EQ(bytes, history_csv(days));

  const fs::path png = _dir.path() / "out.png";
  EXPECT_TRUE(save_through_dialog("保存图片…", png).endsWith("/vexling_history_20240507.png"));
  const QImage picture(QString::fromStdString(png.string()));
  // The calendar is stacked on the chart, so their heights add up.
  ASSERT_EQ(picture.size(), QSize(536, _window.calendar()->height() + CHART_SIZE.height()));
  // The calendar sits centred above the chart, as in the window.
  const QPoint centred((picture.width() - _window.calendar()->width()) / 2, 0);
  // In the calendar's own coordinates; centred shifts it to its place in the picture.
  const QRect square = _window.calendar()->square_rect({2024, 5, 2});
  EXPECT_EQ(picture.pixelColor(square.center() + centred), hex("#D32F2F"));
  // The chart starts at the picture's left edge, directly below the calendar, so its points move
  // down by the calendar's height.
  const QPointF dot = _window.chart()->point(24, 85) + QPointF(0, _window.calendar()->height());
  EXPECT_EQ(picture.pixelColor(dot.toPoint()), hex("#D32F2F"));

  // Cancelling writes nothing.
  testing::on_next_modal([](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
  button("导出CSV…")->click();
  // The first export is still there unchanged, so the cancelled one has neither emptied nor
  // replaced it.
  EXPECT_EQ(read_bytes(csv), history_csv(days));
}

TEST_F(HistoryWindowTest, AFailedExportNamesTheFileTheSystemsWay) {
  _window.show(some_days(), TODAY, _dir.path().string());
  // The dialog takes a name in a folder that does not exist; the write then fails.
  const fs::path target = _dir.path() / "gone" / "out.csv";
  QString title, message;
  testing::on_next_modal([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    testing::type_file_name(dialog, QString::fromStdString(target.string()));
    static_cast<QDialog*>(dialog)->accept();
    // Armed once the file dialog has been accepted, so that it meets the error box that follows.
    testing::on_next_modal([&](QWidget* box) {
      title = box->windowTitle();
      message = static_cast<QMessageBox*>(box)->text();
      static_cast<QDialog*>(box)->accept();
    });
  });
  button("导出CSV…")->click();
  EXPECT_EQ(title, QStringLiteral("导出失败"));
  // The path appears with the system's separators, even though the dialog itself works with '/'.
  EXPECT_EQ(message, QStringLiteral("无法写入文件: ") +
                         QDir::toNativeSeparators(QString::fromStdString(target.string())));
  // The failed export must not create the folder either.
  EXPECT_FALSE(fs::exists(target.parent_path()));
}

}  // namespace
}  // namespace vexling
