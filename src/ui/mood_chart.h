#pragma once
// The line chart of the mood history: the daily peak and the daily average of the last
// CHART_DAYS days on a 0-100 axis with grid lines at 20, 40, 60 and 80, the peak's level
// colour as a dot on the peak line; days without data are gaps (no line across them).

#include <QPointF>
#include <QWidget>
#include <array>
#include <optional>
#include <vector>

#include "core/mood_report.h"

namespace vexling {

inline constexpr int CHART_DAYS = 30;
inline constexpr QSize CHART_SIZE{536, 240};
inline constexpr std::string_view PEAK_LINE_COLOR = "#FF6B6B";
inline constexpr std::string_view AVERAGE_LINE_COLOR = "#64B5F6";

class MoodChart final : public QWidget {
 public:
  // days: oldest first, as mood_days gives them; today is the last day of the chart.
  MoodChart(const std::vector<MoodDay>& days, const Date& today, QWidget* parent = nullptr);

  // Where a value (0-100) of the chart's day (0 = the first, CHART_DAYS - 1 = today) is drawn.
  QPointF point(int day, double value) const;
  Date day_of(int day) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Date _today;
  std::array<std::optional<MoodDay>, CHART_DAYS> _days;  // none: no complaints that day
};

}  // namespace vexling
