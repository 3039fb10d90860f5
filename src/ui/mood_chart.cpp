/*
 * Draws the daily peak and average of a 30-day window that ends today. The constructor sorts the
 * days into an array by their position in the window, leaving a slot empty where there were no
 * complaints. point() maps a slot and a value to pixels, and the lines, dots and axis positions
 * come from it. paintEvent works from back to front: axis and legend, the average line, the peak
 * line, then the dots.
 */
#include "ui/mood_chart.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/dialog_frame.h"
#include "ui/mood_calendar.h"
#include "ui/styles.h"

namespace vexling {

namespace {

// The plot area inside the widget: axis labels at the left, the legend above, dates below.
constexpr int PLOT_LEFT = 32;
constexpr int PLOT_RIGHT = CHART_SIZE.width() - 14;
constexpr int PLOT_TOP = 22;
// The plot spans x 32 to 522 and y 22 to 218, which is 490 by 196 pixels.
constexpr int PLOT_BOTTOM = CHART_SIZE.height() - 22;
constexpr std::string_view GRID_COLOR = "#3A3A3A";
constexpr std::string_view LABEL_COLOR = "#888888";
constexpr FontSpec SMALL_FONT{FONT_FAMILY, 8};

QColor color(std::string_view hex) { return QColor(qstr(hex)); }

}  // namespace

MoodChart::MoodChart(const std::vector<MoodDay>& days, const Date& today, QWidget* parent)
    : QWidget(parent), _today(today) {
  setFixedSize(CHART_SIZE);
  const long last = days_from_civil(today);
  for (const MoodDay& day : days) {
    // Today gets index 29 and the day 29 days ago index 0. Older days come out negative and future
    // ones at 30 or more, so the range test drops both. If a date came twice, the later entry
    // would win.
    const long index = days_from_civil(day.date) - last + CHART_DAYS - 1;
    if (index >= 0 && index < CHART_DAYS && day.complaint_count > 0) _days[index] = day;
  }
}

Date MoodChart::day_of(int day) const {
  // The inverse of the index in the constructor: day 29 gives today.
  return civil_from_days(days_from_civil(_today) - (CHART_DAYS - 1) + day);
}

// Thirty days have 29 steps between them, hence CHART_DAYS - 1. Pixel rows grow downwards, so the
// value is taken off the bottom edge: day 29 with value 50 lies at x = 522, y = 218 - 98 = 120.
QPointF MoodChart::point(int day, double value) const {
  const double x = PLOT_LEFT + day * double(PLOT_RIGHT - PLOT_LEFT) / (CHART_DAYS - 1);
  const double y = PLOT_BOTTOM - value / 100.0 * (PLOT_BOTTOM - PLOT_TOP);
  return {x, y};
}

void MoodChart::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), color(DIALOG_BG));
  painter.setFont(to_qfont(SMALL_FONT));

  // Axis: labels every 20, grid lines at 20-80, the base line at 0.
  for (int value = 0; value <= 100; value += 20) {
    const int y = qRound(point(0, value).y());
    painter.setPen(color(LABEL_COLOR));
    painter.drawText(QRect(0, y - 8, PLOT_LEFT - 6, 16), Qt::AlignRight | Qt::AlignVCenter,
                     QString::number(value));
    if (value == 100) continue;
    painter.setPen(QPen(color(value == 0 ? LABEL_COLOR : GRID_COLOR), 1,
                        value == 0 ? Qt::SolidLine : Qt::DashLine));
    painter.drawLine(PLOT_LEFT, y, PLOT_RIGHT, y);
  }
  painter.setPen(color(LABEL_COLOR));
  // Weekly marks, except that the last is 29 instead of 28 so that today carries a date.
  for (const int day : {0, 7, 14, 21, CHART_DAYS - 1}) {
    const Date date = day_of(day);
    const QString text =
        QString("%1-%2").arg(date.month, 2, 10, QChar('0')).arg(date.day, 2, 10, QChar('0'));
    const int x = qRound(point(day, 0).x());
    painter.drawText(QRect(x - 20, PLOT_BOTTOM + 4, 40, 16), Qt::AlignCenter, text);
  }
  // Legend at the top right.
  const std::pair<const char*, std::string_view> legend[] = {{"最高", PEAK_LINE_COLOR},
                                                             {"平均", AVERAGE_LINE_COLOR}};
  // The entries are 56 px apart, with colour bars at x = 412 and 468. The second name's box ends
  // at 468 + 18 + 36 = 522, the right edge of the plot.
  int x = PLOT_RIGHT - 110;
  for (const auto& [name, line] : legend) {
    painter.fillRect(QRect(x, 8, 14, 3), color(line));
    painter.setPen(color(DIALOG_FG));
    painter.drawText(QRect(x + 18, 0, 36, 18), Qt::AlignLeft | Qt::AlignVCenter, qstr(name));
    x += 56;
  }

  // One path per line; a day without data ends the stretch, so no line crosses the gap.
  painter.setRenderHint(QPainter::Antialiasing);
  // The member pointer selects which figure of the day is plotted, so both lines share the same
  // gap handling.
  const auto draw_line = [&](std::string_view line, double MoodDay::*value) {
    QPainterPath path;
    for (int day = 0; day < CHART_DAYS; ++day) {
      if (!_days[day]) continue;
      const QPointF at = point(day, (*_days[day]).*value);
      // lineTo continues from the day before, so it is right only if that day has data. A day with
      // gaps on both sides just moves the path, which draws nothing: it shows only as its dot.
      if (day > 0 && _days[day - 1]) {
        path.lineTo(at);
      } else {
        path.moveTo(at);
      }
    }
    painter.strokePath(path, QPen(color(line), 2));
  };
  draw_line(AVERAGE_LINE_COLOR, &MoodDay::avg_grudge);
  // Drawn after the average, so the peak line is on top where the two coincide.
  draw_line(PEAK_LINE_COLOR, &MoodDay::max_grudge);
  painter.setPen(Qt::NoPen);
  for (int day = 0; day < CHART_DAYS; ++day) {
    if (!_days[day]) continue;
    painter.setBrush(peak_color(*_days[day]));
    painter.drawEllipse(point(day, _days[day]->max_grudge), 4, 4);
  }
}

}  // namespace vexling
