/*
 * Shows the pet's current figures and a short mood summary in a panel that is rebuilt on each
 * show. The values are turned into label text once, while the panel is built, so an open panel
 * does not follow later changes. The QPointer _dialog is the state that ties the methods together:
 * show replaces it, and the close button and Escape both clear it through _close.
 */
#include "ui/grudge_detail_dialog.h"

#include <QLabel>
#include <QPlainTextEdit>  // input_panel.h keeps a QPointer to one
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/dialog_frame.h"
#include "ui/dialog_widgets.h"
#include "ui/input_panel.h"
#include "ui/styles.h"
#include "util/number.h"

namespace vexling {

GrudgeDetailDialog::GrudgeDetailDialog(QWidget* parent) : _parent(parent) {}

// Deletes at once rather than through the event loop, because the callbacks in the panel capture
// this. If the parent has already destroyed the panel, the QPointer is null and nothing happens.
GrudgeDetailDialog::~GrudgeDetailDialog() { delete _dialog; }

std::string GrudgeDetailDialog::trend_text(const std::string& trend) {
  if (trend == "escalating") return "📈 持续升温";
  if (trend == "cooling") return "📉 逐渐冷却";
  if (trend == "stable") return "➡️ 保持稳定";
  return "😐 暂无趋势";
}

void GrudgeDetailDialog::show(int level, double grudge, const std::string& label,
                              const MoodSummary& mood_summary) {
  _close();
  _dialog = _make_transparent_toplevel(_parent, 260, 240);
  _build_ui(level, grudge, label, mood_summary);
  // Has to follow _build_ui, since the filter goes on the widgets that exist at this moment.
  bind_escape(_dialog, [this] { _close(); });
  present(_dialog);
}

void GrudgeDetailDialog::_build_ui(int level, double grudge, const std::string& label,
                                   const MoodSummary& summary) {
  const DialogFrame frame =
      build_dialog_frame(_dialog, qstr("📊 怨气: " + std::to_string(level) + "%"),
                         to_qfont(LARGE_FONT), [this] { _close(); });
  const QFont font = to_qfont(LABEL_FONT);
  const auto add_line = [&](const std::string& text, std::string_view color = DIALOG_FG) {
    frame.layout->addWidget(dialog_label(frame.body, qstr(text), font, color));
  };

  frame.layout->addSpacing(4);
  add_line("状态: " + label + "  |  精确值: " + format1(grudge) + "%");
  frame.layout->addSpacing(8 + 2);
  add_line("— 今日心情 —", ACCENT_COLOR);
  frame.layout->addSpacing(3);
  add_line("吐槽次数: " + std::to_string(summary.count));
  add_line("平均怨气: " + format_grudge_figure(summary, summary.avg_grudge) + "%");
  add_line("最高怨气: " + format_grudge_figure(summary, summary.max_grudge) + "%");
  add_line("趋势: " + trend_text(summary.trend));
  if (!summary.keywords.empty()) {
    std::string words;
    // At most five keywords are listed, in the order given: seven keywords show the first five,
    // joined by four separators.
    const std::size_t shown = std::min<std::size_t>(5, summary.keywords.size());
    for (std::size_t i = 0; i < shown; ++i) words += (i == 0 ? "" : ", ") + summary.keywords[i];
    frame.layout->addSpacing(3);
    add_line("高频词: " + words);
  }
  // The stretch takes the spare height, which keeps the button at the bottom whether or not the
  // keyword line is there.
  frame.layout->addStretch(1);
  auto* history = make_button(QStringLiteral("📈 历史"), ButtonLook::plain, 8, 2, frame.body);
  QObject::connect(history, &QPushButton::clicked, [this] {
    // Without a callback a click does nothing; calling an empty std::function would throw.
    if (_history_cb) _history_cb();
  });
  frame.layout->addWidget(history, 0, Qt::AlignLeft);
}

void GrudgeDetailDialog::_close() { dispose(_dialog); }

}  // namespace vexling
