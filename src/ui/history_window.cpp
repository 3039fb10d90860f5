/*
 * Shows the mood history as a calendar, a line of figures and a chart, and exports it as CSV or as
 * a picture. show stores the days, the date and the folder first, because building the window and
 * both exports read them later. The picture is rendered from the widgets on display, while the CSV
 * comes from the stored days. Both exports ask for a path, stop quietly when there is none, and
 * write through save_file, with an error box on failure.
 */
#include "ui/history_window.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <string_view>

#include "core/atomic_file.h"
#include "ui/dialog_frame.h"
#include "ui/dialog_widgets.h"
#include "ui/mood_calendar.h"
#include "ui/mood_chart.h"
#include "ui/screen_fit.h"
#include "ui/styles.h"
#include "util/paths.h"

namespace vexling {

namespace {

// Space between the pet and the window.
constexpr int BESIDE_GAP = 10;

// Right of the pet where the window fits on the pet's screen, else left of it.
QPoint beside(const QWidget* pet) {
  // Without a pet the offset is zero.
  if (pet == nullptr) return {};
  const QRect frame(screen_position(*pet), pet->size());  // the pet has no frame
  const QRect area = available_area_at(frame.topLeft());
  // QRect::right() is the last column inside the rectangle, so the left side is exactly the
  // window's own last column, and a window that just touches the edge still fits. The result is an
  // offset from the pet: with a pet 150 wide and a window 500 wide it is 160 to the right or -510
  // to the left.
  if (frame.right() + BESIDE_GAP + HISTORY_WINDOW_SIZE.width() <= area.right()) {
    return {frame.width() + BESIDE_GAP, 0};
  }
  return {-(HISTORY_WINDOW_SIZE.width() + BESIDE_GAP), 0};
}

// Writes through a temporary file beside the chosen one (a failed write leaves a file that
// was there whole) and reports whether every step worked.
bool save_file(const QString& path, std::string_view bytes) {
  // The call's result converts to true on an error, hence the negation.
  return !write_file_atomically(path_from_utf8(path.toStdString()), bytes, FileMode::normal);
}

std::string compact_date(const Date& d) {
  char text[16];
  // The remainders limit the digits so the text fits the buffer, and zero padding keeps the width
  // even: month 3 becomes "03".
  std::snprintf(text, sizeof text, "%04d%02d%02d", d.year % 10000, d.month % 100, d.day % 100);
  return text;
}

std::string figures_line(const MoodFigures& f) {
  std::string line = "近" + std::to_string(CALENDAR_WEEKS) + "周  吐槽天数 " +
                     std::to_string(f.complaint_days) + " · 高怨气天数 " +
                     std::to_string(f.high_days) + " · 最长连续 " + std::to_string(f.longest_run) +
                     "天";
  for (std::size_t i = 0; i < f.keywords.size(); ++i) {
    // The first keyword brings the heading with it, so a history without keywords adds no empty
    // heading.
    line += (i == 0 ? " · 高频词 " : "、") + f.keywords[i];
  }
  return line;
}

}  // namespace

HistoryWindow::HistoryWindow(QWidget* parent) : _parent(parent) {}

// The window's callbacks capture this, so it is deleted immediately; one closed from its title bar
// has already reset the QPointer.
HistoryWindow::~HistoryWindow() { delete _dialog; }

void HistoryWindow::show(std::vector<MoodDay> days, const Date& today,
                         const std::string& save_dir) {
  _close();
  // These members must be set before _build_ui, which reads the days and the date.
  _days = std::move(days);
  _today = today;
  _save_dir = save_dir;
  _dialog = make_titled_dialog(_parent, QStringLiteral("Vexling - 怨气日历"), HISTORY_WINDOW_SIZE);
  _build_ui();
  bind_escape(_dialog, [this] { _close(); });
  show_titled_dialog(_dialog, beside(_parent));
}

void HistoryWindow::_build_ui() {
  const DialogFrame frame = build_dialog_frame(_dialog, QStringLiteral("📈 怨气日历"),
                                               to_qfont(TITLE_FONT), [this] { _close(); });
  frame.layout->addSpacing(8);
  _calendar = new MoodCalendar(_days, _today, frame.body);
  frame.layout->addWidget(_calendar, 0, Qt::AlignHCenter);
  frame.layout->addSpacing(6);
  frame.layout->addWidget(dialog_label(
      frame.body, qstr(figures_line(mood_figures(_days, _calendar->first_day(), _today))),
      to_qfont(LABEL_FONT), DIALOG_FG));
  frame.layout->addSpacing(6);
  if (_days.empty()) {
    _chart = nullptr;
    auto* empty =
        dialog_label(frame.body, qstr(EMPTY_HISTORY_TEXT), to_qfont(LABEL_FONT), DIALOG_FG);
    empty->setAlignment(Qt::AlignCenter);
    // The placeholder takes the chart's size, so the layout and the saved picture keep their
    // dimensions without data. _lower points to whichever of the two is shown.
    empty->setFixedSize(CHART_SIZE);
    _lower = empty;
  } else {
    _chart = new MoodChart(_days, _today, frame.body);
    _lower = _chart;
  }
  frame.layout->addWidget(_lower, 0, Qt::AlignHCenter);
  frame.layout->addStretch(1);

  auto* buttons = new QHBoxLayout();
  auto* csv = make_button(QStringLiteral("导出CSV…"), ButtonLook::plain, 8, 2, frame.body);
  auto* png = make_button(QStringLiteral("保存图片…"), ButtonLook::plain, 8, 2, frame.body);
  QObject::connect(csv, &QPushButton::clicked, [this] { _export_csv(); });
  QObject::connect(png, &QPushButton::clicked, [this] { _save_picture(); });
  buttons->addWidget(csv);
  buttons->addStretch(1);
  buttons->addWidget(png);
  frame.layout->addLayout(buttons);
}

QImage HistoryWindow::picture() const {
  // Once the window is gone there is nothing to render; the null image makes the PNG encoding
  // fail, which _save_picture reports.
  if (_calendar.isNull() || _lower.isNull()) return {};
  const int width = std::max(_calendar->width(), _lower->width());
  QImage image(width, _calendar->height() + _lower->height(), QImage::Format_RGB32);
  image.fill(QColor(qstr(DIALOG_BG)));
  // The calendar is drawn above the lower widget, and the narrower one is centred: widths of 400
  // and 360 give an image 400 wide with the narrower part starting at x = 20.
  _calendar->render(&image, QPoint((width - _calendar->width()) / 2, 0));
  _lower->render(&image, QPoint((width - _lower->width()) / 2, _calendar->height()));
  return image;
}

QString HistoryWindow::_ask_file(const QString& title, const QString& name,
                                 const QString& filter) const {
  QFileDialog dialog(_dialog, title, qstr(_save_dir));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // Takes the part after the last dot, so a name ending in ".csv" adds "csv" when the user types
  // no extension.
  dialog.setDefaultSuffix(name.section('.', -1));
  dialog.setNameFilters({filter, QStringLiteral("All files (*.*)")});
  dialog.selectFile(name);
  // Cancelling gives an empty path, which the callers treat as a silent stop and not as a failure.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front();
}

void HistoryWindow::_show_error(const QString& title, const QString& what) const {
  QMessageBox::critical(_dialog, title, what);
}

void HistoryWindow::_export_csv() {
  const QString path =
      _ask_file(QStringLiteral("导出CSV"), qstr("vexling_history_" + compact_date(_today) + ".csv"),
                QStringLiteral("CSV files (*.csv)"));
  if (path.isEmpty()) return;
  if (!save_file(path, history_csv(_days))) {
    _show_error(QStringLiteral("导出失败"),
                QStringLiteral("无法写入文件: ") + QDir::toNativeSeparators(path));
  }
}

void HistoryWindow::_save_picture() {
  const QString path = _ask_file(QStringLiteral("保存图片"),
                                 qstr("vexling_history_" + compact_date(_today) + ".png"),
                                 QStringLiteral("PNG files (*.png)"));
  if (path.isEmpty()) return;
  QByteArray png;
  QBuffer buffer(&png);
  // The steps run in order and stop at the first failure. The PNG is encoded in memory first, so a
  // failed encoding leaves the chosen file untouched.
  if (!buffer.open(QIODevice::WriteOnly) || !picture().save(&buffer, "PNG") ||
      !save_file(path, std::string_view(png.constData(), std::size_t(png.size())))) {
    _show_error(QStringLiteral("保存失败"),
                QStringLiteral("无法写入文件: ") + QDir::toNativeSeparators(path));
  }
}

// Leaves _days in place; the next show replaces them.
void HistoryWindow::_close() { dispose(_dialog); }

}  // namespace vexling
