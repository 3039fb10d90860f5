/*
 * Paints a fixed grid of day squares and translates between dates and pixels in both directions.
 * The constructor finds the Monday of the first column and keeps the days that fall in the grid;
 * square_rect places a date, and day_at inverts it for the tooltips. Painting and hit testing both
 * use square_rect, so they agree on where a day lies. Date arithmetic runs on day numbers, which
 * makes month and year ends need no special care.
 */
#include "ui/mood_calendar.h"

#include <QHelpEvent>
#include <QPainter>
#include <QTextDocument>
#include <QToolTip>

#include "config.h"
#include "ui/dialog_frame.h"
#include "ui/styles.h"
#include "util/number.h"

namespace vexling {

namespace {

// Weekday labels at the left, month labels above, then the squares.
constexpr int LEFT = 24;
constexpr int TOP = 18;
constexpr int CELL = 15;
constexpr int PITCH = CELL + 4;
// With a pitch of 19 this is 24 + 26 * 19 = 518 by 18 + 7 * 19 = 151 pixels.
constexpr QSize SIZE{LEFT + CALENDAR_WEEKS * PITCH, TOP + 7 * PITCH};
constexpr std::string_view EMPTY_SQUARE = "#3A3A3A";
constexpr std::string_view LABEL_COLOR = "#888888";
constexpr FontSpec SMALL_FONT{FONT_FAMILY, 8};

long day_number(const Date& d) { return days_from_civil(d); }

}  // namespace

// The chart's dots take their colour from here too, so a day looks the same in both.
QColor peak_color(const MoodDay& day) {
  return QColor(qstr(grudge_level(level_for_grudge(day.max_grudge)).color));
}

// weekday counts from Monday as 0, so subtracting it gives this week's Monday, and 25 more weeks
// lead to the first column. On a Wednesday that is 2 + 175 = 177 days back.
MoodCalendar::MoodCalendar(const std::vector<MoodDay>& days, const Date& today, QWidget* parent)
    : QWidget(parent),
      _first(civil_from_days(day_number(today) - weekday(today) - 7 * (CALENDAR_WEEKS - 1))),
      _today(today) {
  setFixedSize(SIZE);
  setMouseTracking(true);
  for (const MoodDay& day : days) {
    // Days outside the grid are dropped. If a date came twice, emplace would keep the first entry.
    if (!(day.date < _first) && !(_today < day.date)) _days.emplace(day.date, day);
  }
}

QRect MoodCalendar::square_rect(const Date& day) const {
  if (day < _first || _today < day) return {};
  // _first is a Monday, so whole weeks of the offset are columns. Ten days after it is a Thursday
  // in column 1: x = 24 + 19 = 43, y = 18 + 3 * 19 = 75.
  const long offset = day_number(day) - day_number(_first);
  return {LEFT + static_cast<int>(offset / 7) * PITCH, TOP + weekday(day) * PITCH, CELL, CELL};
}

std::optional<Date> MoodCalendar::day_at(QPoint pos) const {
  // Needed before the divisions, which round toward zero: x = 10 would give (10 - 24) / 19 = 0 and
  // pass for column 0.
  if (pos.x() < LEFT || pos.y() < TOP) return std::nullopt;
  const int column = (pos.x() - LEFT) / PITCH;
  const int row = (pos.y() - TOP) / PITCH;
  if (column >= CALENDAR_WEEKS || row >= 7) return std::nullopt;
  const Date day = civil_from_days(day_number(_first) + 7L * column + row);
  // This also rejects the rest of the current week after today, whose rectangle is empty and
  // contains no point.
  if (!square_rect(day).contains(pos)) return std::nullopt;  // the gap between squares
  return day;
}

QString MoodCalendar::tooltip_text(const Date& day) const {
  const auto it = _days.find(day);
  MoodDay entry;  // a day without complaints
  entry.date = day;
  if (it != _days.end()) entry = it->second;
  QString text =
      qstr(iso_date(day) + " · 吐槽" + std::to_string(entry.complaint_count) + "次 · 最高" +
           format1(entry.max_grudge) + "% · 平均" + format1(entry.avg_grudge) + "%");
  if (!entry.summary.empty()) text += '\n' + qstr(entry.summary);
  return text;
}

void MoodCalendar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(qstr(DIALOG_BG)));
  painter.setFont(to_qfont(SMALL_FONT));
  painter.setPen(QColor(qstr(LABEL_COLOR)));
  const char* const weekdays[] = {"一", "三", "五", "日"};
  for (int i = 0; i < 4; ++i) {
    const int row = i == 3 ? 6 : 2 * i;
    painter.drawText(QRect(0, TOP + row * PITCH, LEFT - 4, CELL), Qt::AlignRight | Qt::AlignVCenter,
                     qstr(weekdays[i]));
  }
  // A month's label over the first column whose Monday lies in it; the first column's month
  // only when the next month's label leaves room (months start at least four columns apart).
  const auto month_of = [&](int column) {
    return civil_from_days(day_number(_first) + 7L * column).month;
  };
  for (int column = 0; column < CALENDAR_WEEKS; ++column) {
    // A label is three columns wide, so the first column gets one only if columns 1 and 2 are in
    // the same month. With Mondays on 20 January, 27 January and 3 February it stays blank, and
    // February is labelled at column 2.
    const bool starts_month = column == 0 ? month_of(1) == month_of(0) && month_of(2) == month_of(0)
                                          : month_of(column) != month_of(column - 1);
    if (!starts_month) continue;
    painter.drawText(QRect(LEFT + column * PITCH, 0, 3 * PITCH, TOP - 2),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     qstr(std::to_string(month_of(column)) + "月"));
  }
  const QColor empty(qstr(EMPTY_SQUARE));
  for (long n = day_number(_first); n <= day_number(_today); ++n) {
    const Date day = civil_from_days(n);
    const auto it = _days.find(day);
    // An entry with a count of zero is drawn like a day without an entry.
    const bool complained = it != _days.end() && it->second.complaint_count > 0;
    painter.fillRect(square_rect(day), complained ? peak_color(it->second) : empty);
  }
}

bool MoodCalendar::event(QEvent* event) {
  // Other events must reach QWidget::event, which dispatches them to handlers such as paintEvent.
  if (event->type() != QEvent::ToolTip) return QWidget::event(event);
  const auto* help = static_cast<QHelpEvent*>(event);
  if (const std::optional<Date> day = day_at(help->pos())) {
    // The conversion escapes the text, so a summary containing "<" is not read as markup, and it
    // lets long lines wrap. The rectangle makes the tooltip disappear once the pointer leaves the
    // square.
    QToolTip::showText(help->globalPos(),
                       Qt::convertFromPlainText(tooltip_text(*day), Qt::WhiteSpaceNormal), this,
                       square_rect(*day));
  } else {
    QToolTip::hideText();
    event->ignore();
  }
  return true;
}

}  // namespace vexling
