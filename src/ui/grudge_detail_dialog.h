#pragma once
// The statistics dialog: the pet's level and exact grudge, and today's figures from the mood
// journal. A borderless panel beside the pet (180 px right of and 30 px below the main window).

#include <QPointer>
#include <QWidget>
#include <functional>
#include <string>

#include "core/mood_summary.h"

namespace vexling {

class GrudgeDetailDialog {
 public:
  explicit GrudgeDetailDialog(QWidget* parent);
  ~GrudgeDetailDialog();
  GrudgeDetailDialog(const GrudgeDetailDialog&) = delete;
  GrudgeDetailDialog& operator=(const GrudgeDetailDialog&) = delete;

  // Opens a fresh dialog, replacing one that is open: level and exact grudge of the pet
  // state, its label, and today's summary.
  void show(int level, double grudge, const std::string& label, const MoodSummary& mood_summary);
  void _close();
  // What the button "📈 历史" runs (read when it is clicked).
  void set_history_callback(std::function<void()> cb) { _history_cb = std::move(cb); }

  QWidget* window() const { return _dialog; }

  // "📈 持续升温" for "escalating" ... ; "😐 暂无趋势" for anything unknown.
  static std::string trend_text(const std::string& trend);

 private:
  void _build_ui(int level, double grudge, const std::string& label, const MoodSummary& summary);

  QWidget* _parent;
  QPointer<QWidget> _dialog;
  std::function<void()> _history_cb;
};

}  // namespace vexling
