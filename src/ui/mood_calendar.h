#pragma once
// The calendar heat map of the mood history: the last CALENDAR_WEEKS weeks, one square per day
// (weeks as columns, Monday on top), coloured by the level of the day's peak grudge, grey for
// days without complaints, month labels above; a square's tooltip gives the day's figures and
// its summary.

#include <QColor>
#include <QRect>
#include <QString>
#include <QWidget>
#include <map>
#include <optional>
#include <vector>

#include "core/mood_report.h"

namespace vexling {

inline constexpr int CALENDAR_WEEKS = 26;

// The colour of the level of the day's peak (GRUDGE_LEVELS).
QColor peak_color(const MoodDay& day);

class MoodCalendar final : public QWidget {
 public:
  // days: oldest first, as mood_days gives them; today is in the last column.
  MoodCalendar(const std::vector<MoodDay>& days, const Date& today, QWidget* parent = nullptr);

  // The Monday of the first column.
  Date first_day() const { return _first; }
  // The day's square; empty for a day outside the calendar or after today.
  QRect square_rect(const Date& day) const;
  std::optional<Date> day_at(QPoint pos) const;
  // "YYYY-MM-DD · 吐槽N次 · 最高X% · 平均Y%", then the day's summary on the next line.
  QString tooltip_text(const Date& day) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  Date _first;
  Date _today;
  std::map<Date, MoodDay> _days;  // the calendar's days that have an entry
};

}  // namespace vexling
