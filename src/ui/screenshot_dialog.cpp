/*
 * Builds the panel that follows a saved share card and handles its two buttons. show() drops the
 * previous panel, builds a new one and presents it, so the members describe the newest one. The
 * window owns the widgets; the members are QPointers that turn null with it, which is what
 * _copy_result() tests before reading the text. Clicks go to the clipboard writer or to the stored
 * callback, and the callback may come straight back into show().
 */
#include "ui/screenshot_dialog.h"

#include <QDir>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/clipboard_writer.h"
#include "ui/dialog_frame.h"
#include "ui/input_panel.h"
#include "ui/styles.h"
#include "util/utf8.h"

namespace vexling {
namespace {

const QString COPY_LABEL = QStringLiteral("📋复制文案");

QPushButton* action_button(QWidget* parent, const QString& text) {
  auto* button = new QPushButton(text, parent);
  button->setFont(to_qfont(BUTTON_FONT));
  button->setFlat(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(QString("QPushButton { color: %1; background: %2; border: none; "
                                "padding: 2px 8px; }"
                                "QPushButton:pressed { background: %3; }")
                            .arg(qstr(color_of("button_fg")), qstr(color_of("button_bg")),
                                 qstr(color_of("button_hover"))));
  return button;
}

}  // namespace

ScreenshotDialog::ScreenshotDialog(QWidget* parent, ClipboardWriter* clipboard_writer)
    : _parent(parent), _clipboard_writer(clipboard_writer) {}

// The button and Escape handlers capture this, so the window must not outlive the object. A window
// already destroyed by its parent reads as null here, and deleting null does nothing.
ScreenshotDialog::~ScreenshotDialog() { delete _dialog; }

std::string ScreenshotDialog::type_mark(const std::string& text_type) {
  if (text_type == "crazy") return "🔥";
  if (text_type == "yinyang") return "😏";
  if (text_type == "tucao") return "💢";
  return "📷";
}

void ScreenshotDialog::show(const std::string& filepath, const std::string& text,
                            const std::string& text_type) {
  // Must come before _dialog is overwritten, since that is the only handle kept on the old panel.
  _close();
  _dialog = _make_transparent_toplevel(_parent, 340, 280);
  _build_ui(filepath, text, text_type);
  bind_escape(_dialog, [this] { _close(); });
  present(_dialog);
}

void ScreenshotDialog::_build_ui(const std::string& filepath, const std::string& text,
                                 const std::string& text_type) {
  const DialogFrame frame = build_dialog_frame(_dialog, qstr("📷 合影 " + type_mark(text_type)),
                                               to_qfont(TITLE_FONT), [this] { _close(); });

  frame.layout->addSpacing(4);
  frame.layout->addWidget(dialog_label(
      frame.body, QStringLiteral("已保存: ") + QDir::toNativeSeparators(qstr(filepath)),
      to_qfont({"Arial", 8}), "#888888"));
  frame.layout->addSpacing(6);

  auto* row = new QWidget(frame.body);
  // The name confines the background to this row; a bare rule would be inherited by the text box
  // inside it.
  row->setObjectName("resultRow");
  row->setStyleSheet(QString("#resultRow { background: %1; }").arg(qstr(color_of("input_bg"))));
  auto* row_layout = new QHBoxLayout(row);
  row_layout->setContentsMargins(0, 0, 0, 0);
  _result_text = new QPlainTextEdit(row);
  _result_text->setFont(to_qfont(INPUT_FONT));
  _result_text->setFrameShape(QFrame::NoFrame);
  _result_text->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  _result_text->setStyleSheet(QString("QPlainTextEdit { color: %1; background: %2; "
                                      "padding: 6px 8px; border: none; }")
                                  .arg(qstr(color_of("input_fg")), qstr(color_of("input_bg"))));
  QPalette palette = _result_text->palette();
  palette.setColor(QPalette::Text, QColor(qstr(color_of("input_fg"))));  // also the caret
  _result_text->setPalette(palette);
  // Five lines of text plus the 6 px padding above and below: 16 px lines give 5 * 16 + 12 = 92
  // px. It is only a minimum; the stretch factor lets the box grow.
  _result_text->setMinimumHeight(5 * QFontMetrics(_result_text->font()).lineSpacing() + 12);
  _result_text->setPlainText(qstr(text));
  _result_text->setReadOnly(true);
  row_layout->addWidget(_result_text, 1);
  frame.layout->addWidget(row, 1);

  frame.layout->addSpacing(8);
  auto* actions = new QHBoxLayout();
  _copy_btn = action_button(frame.body, COPY_LABEL);
  QObject::connect(_copy_btn, &QPushButton::clicked, [this] { _copy_result(); });
  auto* regenerate = action_button(frame.body, QStringLiteral("🔄换一条"));
  regenerate->setObjectName("regenerate");
  QObject::connect(regenerate, &QPushButton::clicked, [this] { _regenerate(); });
  actions->addWidget(_copy_btn);
  actions->addStretch(1);
  actions->addWidget(regenerate);
  frame.layout->addLayout(actions);
}

void ScreenshotDialog::set_regenerate_callback(std::function<void()> cb) {
  _regenerate_cb = std::move(cb);
}

void ScreenshotDialog::_regenerate() {
  // Without a callback the click does nothing; calling an empty std::function would throw. No
  // member is touched afterwards, because the callback may have replaced the panel.
  if (_regenerate_cb) _regenerate_cb();
}

void ScreenshotDialog::_copy_result() {
  if (_result_text.isNull()) return;
  const std::string text = utf8::trim(_result_text->toPlainText().toStdString());
  // Leaves before the clipboard is touched, so blank text does not replace what the user had
  // copied.
  if (text.empty()) return;
  // A throw here skips the label change, so the button does not report a copy that failed.
  copy_to_clipboard(_clipboard_writer, text);
  // A local copy for the timer: _copy_btn may already name a newer panel's button when it fires.
  QPointer<QPushButton> button = _copy_btn;
  button->setText(QStringLiteral("✅已复制"));
  // Tied to the button: a dialog closed or replaced meanwhile takes the reset with it.
  QTimer::singleShot(1500, button, [button] { button->setText(COPY_LABEL); });
}

void ScreenshotDialog::_close() { dispose(_dialog); }

}  // namespace vexling
