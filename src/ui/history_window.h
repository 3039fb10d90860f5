#pragma once
// The mood history window "📈 怨气日历": the calendar heat map of the last weeks, the figures
// of that period in one row, the line chart of the last days (or, without any history, a line
// asking for a first complaint), and the exports: the whole history as CSV and the heat map
// with the chart as one PNG. A titled window beside the pet, kept on its screen.

#include <QPointer>
#include <QWidget>
#include <string>
#include <vector>

#include "core/mood_report.h"
#include "ui/mood_calendar.h"
#include "ui/mood_chart.h"

namespace vexling {

inline constexpr QSize HISTORY_WINDOW_SIZE{560, 520};
inline constexpr const char* EMPTY_HISTORY_TEXT = "还没有历史记录，先吐个槽吧";

class HistoryWindow {
 public:
  explicit HistoryWindow(QWidget* parent);
  ~HistoryWindow();
  HistoryWindow(const HistoryWindow&) = delete;
  HistoryWindow& operator=(const HistoryWindow&) = delete;

  // Opens a fresh window, replacing one that is open. days: oldest first, as mood_days gives
  // them; save_dir: the folder the save dialogs start in (the share cards' folder).
  void show(std::vector<MoodDay> days, const Date& today, const std::string& save_dir);
  void _close();

  // Asks for a file in the save dialog ("vexling_history_YYYYMMDD.csv" in the save folder)
  // and writes the whole history there; an error box when it cannot be written.
  void _export_csv();
  // The same for the heat map with the chart below it, as PNG.
  void _save_picture();
  // The heat map and, below it, the chart (or the empty-history line) in one picture.
  QImage picture() const;

  QWidget* window() const { return _dialog; }
  MoodCalendar* calendar() const { return _calendar; }
  MoodChart* chart() const { return _chart; }  // none without any history

 private:
  void _build_ui();
  // The file the user picks in the save dialog, or empty when cancelled.
  QString _ask_file(const QString& title, const QString& name, const QString& filter) const;
  void _show_error(const QString& title, const QString& what) const;

  QWidget* _parent;
  QPointer<QWidget> _dialog;
  QPointer<MoodCalendar> _calendar;
  QPointer<MoodChart> _chart;
  QPointer<QWidget> _lower;  // the chart or the empty-history line
  std::vector<MoodDay> _days;
  Date _today;
  std::string _save_dir;
};

}  // namespace vexling
