/*
 * Shows the user record as a page of editable fields and hands the edited values to a callback
 * when the user saves. show() deletes an earlier window and rebuilds the page from the record
 * given to the constructor; the section builders append to one column layout and keep pointers to
 * their fields, which settings() reads back. _save() first puts the autostart box into effect,
 * then passes settings() to the callback, and closes the window only when both went through. The
 * stored record is not updated here, so reopening the same object shows the constructor's values
 * again.
 */
#include "ui/settings_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <limits>
#include <system_error>
#include <vector>

#include "ui/dialog_frame.h"
#include "ui/dialog_widgets.h"
#include "ui/styles.h"
#include "util/number.h"
#include "util/report_failure.h"

namespace vexling {

namespace {

inline constexpr QSize WINDOW_SIZE{440, 520};
inline constexpr FontSpec NOTE_FONT{"Microsoft YaHei", 8};

// One radio button: its caption and the answer code kept in the record. The code is also the
// button's id in its QButtonGroup, so it must not be -1, which the group returns when nothing is
// checked.
struct Choice {
  const char* text;
  int code;
};

// The page scrolls through its scroll bar only; the wheel neither scrolls it nor turns the
// hotkey menu.
class NoWheel final : public QObject {
 public:
  using QObject::QObject;
  // Returning true ends delivery, so the watched widget does not get the wheel event; other events
  // pass through.
  bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::Wheel; }
};

QString role(std::string_view name) { return qstr(color_of(name)); }

// The gap goes both above and below the row, so two neighbouring rows with gap_y 3 stand 6 px
// apart. Spacing inside the row is zero, and callers add the gaps they want. The column owns the
// returned layout.
QHBoxLayout* add_row(QVBoxLayout* column, int gap_y) {
  auto* row = new QHBoxLayout();
  row->setContentsMargins(0, gap_y, 0, gap_y);
  row->setSpacing(0);
  column->addLayout(row);
  return row;
}

void add_heading(QVBoxLayout* column, const QString& text, QWidget* parent) {
  column->addSpacing(10);
  column->addWidget(make_label(text, LABEL_FONT, "accent", parent));
  column->addSpacing(5);
}

// The width is counted in characters but limits only what is visible, not how much can be typed.
QLineEdit* make_entry(const QString& text, int width_chars, QWidget* parent) {
  auto* entry = new QLineEdit(parent);
  // Whatever the record holds comes back unchanged, however long it is.
  entry->setMaxLength(std::numeric_limits<int>::max());
  entry->setText(text);
  // setText() leaves the cursor at the end, which would scroll a long path so that its beginning
  // is hidden.
  entry->setCursorPosition(0);
  entry->setFont(to_qfont(INPUT_FONT));
  entry->setFrame(false);
  entry->setStyleSheet(QString("QLineEdit { color: %1; background: %2; border: none; "
                               "padding: 3px 4px; }")
                           .arg(role("input_fg"), role("input_bg")));
  QPalette palette = entry->palette();
  palette.setColor(QPalette::Text, QColor(role("input_fg")));  // also the caret
  entry->setPalette(palette);
  // Measured after setFont(), otherwise the width would follow the default font.
  const int zero = entry->fontMetrics().horizontalAdvance(QLatin1Char('0'));
  // The 8 px are the style sheet's 4 px padding on the left and right. With a digit 7 px wide, 20
  // characters give 20 * 7 + 8 = 148 px.
  entry->setFixedWidth(width_chars * zero + 8);
  return entry;
}

// One question's radio buttons in a row, gap_x on each side of every button; the one whose
// code is selected is checked (none for -1 or any other value).
QButtonGroup* add_radio_row(QVBoxLayout* column, const std::vector<Choice>& choices, int gap_y,
                            int gap_x, std::int64_t selected, QWidget* parent) {
  auto* row = add_row(column, gap_y);
  // Twice the gap between buttons and one gap before the first: gap_x 5 puts 5 px at the left edge
  // and 10 px between neighbours.
  row->setSpacing(2 * gap_x);
  row->addSpacing(gap_x);
  // The questions share one parent widget, and Qt makes ungrouped radio buttons of one parent
  // exclusive among themselves. A group for each question keeps an answer to one from clearing the
  // answer to another.
  auto* group = new QButtonGroup(parent);
  for (const Choice& choice : choices) {
    auto* radio = new QRadioButton(QString::fromUtf8(choice.text), parent);
    radio->setFont(to_qfont(LABEL_FONT));
    radio->setCursor(Qt::PointingHandCursor);
    radio->setStyleSheet(
        QString("QRadioButton { color: %1; background: %2; spacing: 5px; }"
                "QRadioButton::indicator { width: 10px; height: 10px; border-radius: 6px; "
                "border: 1px solid #888888; background: %2; }"
                "QRadioButton::indicator:checked { border-color: %3; background: "
                "qradialgradient(cx:0.5, cy:0.5, radius:0.5, fx:0.5, fy:0.5, stop:0 %3, "
                "stop:0.55 %3, stop:0.6 %2, stop:1 %2); }")
            .arg(role("fg"), role("bg"), role("accent")));
    // The comparison is done in 64 bits, so a stored number too large for int cannot match a code
    // by being cut short.
    radio->setChecked(choice.code == selected);
    group->addButton(radio, choice.code);
    row->addWidget(radio);
  }
  row->addStretch(1);
  return group;
}

// A check box in the dialog's look, on a row of its own.
QCheckBox* add_check(QVBoxLayout* column, const QString& text, const char* name, bool checked,
                     QWidget* parent) {
  auto* check = new QCheckBox(text, parent);
  check->setObjectName(name);
  check->setFont(to_qfont(LABEL_FONT));
  check->setCursor(Qt::PointingHandCursor);
  check->setStyleSheet(
      QString("QCheckBox { color: %1; background: %2; spacing: 5px; }"
              "QCheckBox::indicator { width: 10px; height: 10px; border: 1px solid #888888; "
              "background: %2; }"
              "QCheckBox::indicator:checked { border-color: %3; background: %3; }")
          .arg(role("fg"), role("bg"), role("accent")));
  check->setChecked(checked);
  add_row(column, 3)->addWidget(check);
  return check;
}

}  // namespace

// The record and the callback are held by value, but autostart is kept as a reference and must
// outlive this object.
SettingsDialog::SettingsDialog(QWidget* parent, Record user_data, SaveCallback on_save,
                               platform::Autostart& autostart)
    : _parent(parent),
      _user_data(std::move(user_data)),
      _on_save(std::move(on_save)),
      _autostart(autostart) {}

// The click handlers capture this, so the window goes with the object. If the parent has already
// destroyed it, the QPointer is null and nothing happens.
SettingsDialog::~SettingsDialog() { delete _dialog; }

void SettingsDialog::show() {
  // Deleting the window also clears the QPointers to its fields, so no pointer from the old page
  // survives until the builders set the new ones.
  delete _dialog;
  _dialog = make_titled_dialog(_parent, QStringLiteral("Vexling - 设置"), WINDOW_SIZE);
  _build_ui();
  show_titled_dialog(_dialog, SETTINGS_OFFSET);
}

void SettingsDialog::_build_ui() {
  auto* outer = new QVBoxLayout(_dialog);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(_dialog);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setFocusPolicy(Qt::NoFocus);
  // The page follows the width of the viewport instead of keeping its own preferred size.
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // A bar that is permanently there keeps the page width the same whatever the height of the
  // contents.
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  scroll->setStyleSheet(
      QString("QScrollArea, QScrollArea > QWidget > QWidget#inner { background: %1; }"
              "QScrollBar:vertical { background: %1; width: 12px; margin: 0; }"
              "QScrollBar::handle:vertical { background: %2; min-height: 24px; "
              "border-radius: 4px; margin: 2px; }"
              "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
              "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: %1; }")
          .arg(role("bg"), role("button_bg")));
  outer->addWidget(scroll);

  // Has no parent until scroll->setWidget() takes ownership of it further down.
  auto* inner = new QWidget();
  inner->setObjectName("inner");
  auto* main = new QVBoxLayout(inner);
  main->setContentsMargins(20, 15, 20, 15);
  main->setSpacing(0);

  auto* header = add_row(main, 0);
  header->addWidget(make_label(QStringLiteral("⚙️ 设置"), TITLE_FONT, "accent", inner));
  header->addStretch(1);
  auto* close = new QPushButton(QStringLiteral("✕"), inner);
  close->setFont(to_qfont({"Arial", 10}));
  close->setFlat(true);
  close->setCursor(Qt::PointingHandCursor);
  close->setStyleSheet(QString("QPushButton { color: #888888; background: %1; border: none; }"
                               "QPushButton:pressed { background: %1; }")
                           .arg(role("bg")));
  QObject::connect(close, &QPushButton::clicked, [this] { _close(); });
  header->addWidget(close);

  // The builders append to the layout of inner, so that layout has to exist by now, and the order
  // of these calls is the order of the sections on the page.
  _build_user_info(inner);
  _build_health_profile(inner);
  _build_path_settings(inner);
  _build_hotkey_settings(inner);
  _build_display_settings(inner);
  _build_startup_settings(inner);

  main->addSpacing(15);
  auto* save = make_button(QStringLiteral("保存设置"), ButtonLook::accent, 20, 6, inner);
  QObject::connect(save, &QPushButton::clicked, [this] { _save(); });
  main->addWidget(save, 0, Qt::AlignHCenter);
  main->addSpacing(5);
  main->addStretch(1);
  // Comes after the layout is installed, as QScrollArea requires: a layout added later would leave
  // the page invisible.
  scroll->setWidget(inner);

  // Labels and buttons pass an unused wheel event up to the viewport, where the filter stops it.
  // The combo box would act on the wheel itself and needs the filter too. This must follow
  // _build_hotkey_settings(), which creates the combo box.
  auto* no_wheel = new NoWheel(_dialog);
  scroll->viewport()->installEventFilter(no_wheel);
  _hotkey_combo->installEventFilter(no_wheel);
}

void SettingsDialog::_build_user_info(QWidget* parent) {
  // The cast is unchecked, here and in the other builders: parent has to be the page whose layout
  // _build_ui() made a QVBoxLayout.
  auto* column = static_cast<QVBoxLayout*>(parent->layout());
  add_heading(column, QStringLiteral("— 用户信息 —"), parent);
  auto* row = add_row(column, 3);
  row->addWidget(make_label(QStringLiteral("昵称："), LABEL_FONT, "fg", parent));
  row->addSpacing(5);
  _nickname_entry = make_entry(QString::fromStdString(_user_data.text("nickname")), 20, parent);
  _nickname_entry->setObjectName("nickname");
  row->addWidget(_nickname_entry);
  row->addSpacing(5);
  row->addStretch(1);
}

void SettingsDialog::_build_health_profile(QWidget* parent) {
  auto* column = static_cast<QVBoxLayout*>(parent->layout());
  add_heading(column, QStringLiteral("— 健康档案 —"), parent);
  column->addWidget(make_label(QStringLiteral("Q1: 近一年是否因工作/情绪新增乳腺/甲状腺结节？"),
                               LABEL_FONT, "fg", parent));
  // The codes, not the positions, are stored, so captions may be reordered but a code must keep
  // its meaning. A missing answer reads as -1 and leaves the row with no button checked.
  _nodule_group = add_radio_row(column, {{"是", 1}, {"否", 0}, {"不确定", 2}}, 2, 5,
                                _user_data.integer("has_nodule", -1), parent);
  column->addSpacing(5);
  column->addWidget(
      make_label(QStringLiteral("Q2: 心情好时一天大概吐槽几次？"), LABEL_FONT, "fg", parent));
  // Read under the record's column name, while settings() reports the same answer as "daily_freq";
  // the receiver of the settings has to know both names.
  _freq_group = add_radio_row(column, {{"0-1次", 1}, {"2-3次", 2}, {"4-5次", 3}, {"6次+", 4}}, 0, 3,
                              _user_data.integer("daily_complaint_frequency", -1), parent);
  column->addSpacing(5);
  column->addWidget(make_label(QStringLiteral("Q3: 最近一个月是否经常失眠或睡眠质量下降？"),
                               LABEL_FONT, "fg", parent));
  _stress_group =
      add_radio_row(column, {{"很好", 1}, {"偶尔不好", 2}, {"不太好", 3}, {"经常失眠", 4}}, 0, 3,
                    _user_data.integer("stress_level", -1), parent);
  // Taken from the record when the page is built; changing the answers above does not alter the
  // number shown.
  const std::string multiplier = format1(_user_data.real("grudge_speed_multiplier", 1.0));
  auto* line =
      make_label(QStringLiteral("当前怨气速度倍率: %1x").arg(QString::fromStdString(multiplier)),
                 NOTE_FONT, "#888888", parent);
  line->setObjectName("multiplier");
  column->addWidget(line);
}

void SettingsDialog::_build_path_settings(QWidget* parent) {
  auto* column = static_cast<QVBoxLayout*>(parent->layout());
  add_heading(column, QStringLiteral("— 保存路径 —"), parent);
  auto* row = add_row(column, 3);
  _path_entry = make_entry(QString::fromStdString(_user_data.text("screenshot_dir")), 28, parent);
  _path_entry->setObjectName("screenshot_dir");
  row->addWidget(_path_entry);
  row->addSpacing(5);
  auto* browse = make_button(QStringLiteral("浏览"), ButtonLook::plain, 8, 2, parent);
  // Browsing only fills in the entry; the folder reaches the callback through _save() like typed
  // text.
  QObject::connect(browse, &QPushButton::clicked, [this] { _browse_path(); });
  row->addWidget(browse);
  row->addStretch(1);
}

void SettingsDialog::_build_hotkey_settings(QWidget* parent) {
  auto* column = static_cast<QVBoxLayout*>(parent->layout());
  add_heading(column, QStringLiteral("— 快捷键设置 —"), parent);
  auto* row = add_row(column, 3);
  row->addWidget(make_label(QStringLiteral("调起吐槽框："), LABEL_FONT, "fg", parent));
  row->addSpacing(5);
  _hotkey_combo = new QComboBox(parent);
  _hotkey_combo->setObjectName("hotkey");
  _hotkey_combo->setFont(to_qfont(LABEL_FONT));
  // The box takes no focus from Tab or a click, so the keyboard stays with the text fields.
  _hotkey_combo->setFocusPolicy(Qt::NoFocus);
  _hotkey_combo->setCursor(Qt::PointingHandCursor);
  _hotkey_combo->setFrame(false);
  _hotkey_combo->setMinimumWidth(120);
  QPalette palette = _hotkey_combo->palette();
  palette.setColor(QPalette::Button, QColor(role("input_bg")));
  palette.setColor(QPalette::ButtonText, QColor(role("input_fg")));
  palette.setColor(QPalette::Base, QColor(role("input_bg")));
  palette.setColor(QPalette::Text, QColor(role("input_fg")));
  palette.setColor(QPalette::PlaceholderText, QColor(role("input_fg")));  // a stored value
  palette.setColor(QPalette::Window, QColor(role("input_bg")));
  palette.setColor(QPalette::WindowText, QColor(role("input_fg")));
  palette.setColor(QPalette::Highlight, QColor(role("button_hover")));
  palette.setColor(QPalette::HighlightedText, QColor(role("input_fg")));
  _hotkey_combo->setPalette(palette);
  for (std::string_view option : HOTKEY_OPTIONS) _hotkey_combo->addItem(qstr(option));
  // A stored name that is not an option is still shown (upper-cased) and saved back as it is.
  const QString current = QString::fromStdString(_user_data.text("hotkey", "f1")).toUpper();
  // The match is case-sensitive against upper-cased text. "f5" becomes "F5" and is found at index
  // 4. "ctrl+q" becomes "CTRL+Q", which differs from the option "Ctrl+Q", so the index is -1 and
  // the name is shown as the placeholder; settings() lower-cases it to "ctrl+q" again.
  const int index = _hotkey_combo->findText(current, Qt::MatchExactly | Qt::MatchCaseSensitive);
  _hotkey_combo->setPlaceholderText(current);
  // Adding the first option made it current, so an index of -1 has to be set explicitly; without
  // that, an unmatched name would be shown and saved as F1.
  _hotkey_combo->setCurrentIndex(index);
  row->addWidget(_hotkey_combo);
  row->addSpacing(5);
  row->addStretch(1);
}

void SettingsDialog::_build_display_settings(QWidget* parent) {
  auto* column = static_cast<QVBoxLayout*>(parent->layout());
  add_heading(column, QStringLiteral("— 显示设置 —"), parent);
  // Each option is on unless the record stores 0.
  _remember_check = add_check(column, QStringLiteral("记住位置"), "remember_position",
                              _user_data.integer("remember_position", 1) != 0, parent);
  _auto_hide_check = add_check(column, QStringLiteral("全屏时自动隐藏"), "auto_hide_fullscreen",
                               _user_data.integer("auto_hide_fullscreen", 1) != 0, parent);
}

void SettingsDialog::_build_startup_settings(QWidget* parent) {
  auto* column = static_cast<QVBoxLayout*>(parent->layout());
  add_heading(column, QStringLiteral("— 启动设置 —"), parent);
  // Not part of the user record: the system's own entry is the state, read as the window opens.
  _autostart_check =
      add_check(column, QStringLiteral("开机自动启动"), "autostart", _autostart.enabled(), parent);
  // A greyed-out box still shows the state that was read, and _apply_autostart() makes the same
  // test, so saving leaves an unavailable entry alone.
  _autostart_check->setEnabled(_autostart.available());
}

// Writes the box's state on each save, changed or not. An error code becomes an exception, which
// leaves the action in _save() before the callback is reached.
void SettingsDialog::_apply_autostart() {
  if (!_autostart.available()) return;
  if (const std::error_code ec = _autostart.set_enabled(_autostart_check->isChecked())) {
    throw std::system_error(ec, "autostart entry");
  }
}

// Without a window the record is empty. The fields live inside the window, so the one test covers
// them all.
Record SettingsDialog::settings() const {
  if (_dialog.isNull()) return {};
  // Index -1 means the stored name matched no option and the user picked none, so the placeholder
  // holds the value to give back.
  const QString hotkey = _hotkey_combo->currentIndex() >= 0 ? _hotkey_combo->currentText()
                                                            : _hotkey_combo->placeholderText();
  return Record{
      {"nickname", _nickname_entry->text().toStdString()},
      {"has_nodule", std::int64_t{_nodule_group->checkedId()}},
      {"daily_freq", std::int64_t{_freq_group->checkedId()}},
      {"stress_level", std::int64_t{_stress_group->checkedId()}},
      {"screenshot_dir", _path_entry->text().toStdString()},
      {"hotkey", hotkey.toLower().toStdString()},
      {"remember_position", std::int64_t{_remember_check->isChecked()}},
      {"auto_hide_fullscreen", std::int64_t{_auto_hide_check->isChecked()}},
  };
}

// Cancelling the chooser returns an empty string and leaves the entry as it was.
void SettingsDialog::_browse_path() {
  if (_dialog.isNull()) return;
  // Start in the entry's folder only when it exists: otherwise the chooser would put the typed
  // text in its name box and answer "Directory not found" to a user who just picks a folder.
  const QString typed = _path_entry->text();
  const QString start = QFileInfo(typed).isDir() ? typed : QString();
  const QString chosen =
      QFileDialog::getExistingDirectory(_dialog, QStringLiteral("选择截图保存目录"), start);
  // The chooser runs its own event loop, in which the settings window can be destroyed, so the
  // entry is tested again after it returns.
  if (!chosen.isEmpty() && !_path_entry.isNull()) {
    _path_entry->setText(QDir::toNativeSeparators(chosen));
  }
}

void SettingsDialog::_save() {
  if (_dialog.isNull()) return;
  // Applied like the other settings, on save only: "✕" leaves everything as it was. Not
  // stored: the window stays with what the user typed.
  const bool stored = report_failure("settings not stored", [this] {
    // Goes first so that a failure here stops the callback from storing anything. settings() then
    // reads the fields while the window still exists.
    _apply_autostart();
    if (_on_save) _on_save(settings());
  });
  if (!stored) return;
  _close();
}

void SettingsDialog::_close() { dispose(_dialog); }

}  // namespace vexling
