/*
 * Builds the borderless complaint dialog and runs its submit cycle. show() makes a fresh window,
 * _build_ui fills it, and the send button and Ctrl+Enter both lead to _submit. That trims and
 * checks the text and hands it to the callback; then the dialog closes, stays open with the text
 * after a failure, or waits with _saving set until finish_saving is called. The window and widget
 * pointers are QPointers that turn null when their object is deleted, so a null test takes the
 * place of a separate "open" flag.
 */
#include "ui/input_panel.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>

#include "config.h"
#include "ui/dialog_frame.h"
#include "ui/screen_fit.h"
#include "ui/styles.h"
#include "util/report_failure.h"
#include "util/utf8.h"

namespace vexling {

namespace {

QString role(std::string_view name) { return qstr(color_of(name)); }

// Ctrl+Enter for the whole dialog, whichever of its widgets has the focus; plain Enter stays
// with the text box (a line break).
class SubmitKey final : public QObject {
 public:
  SubmitKey(QObject* parent, std::function<void()> on_submit)
      : QObject(parent), _on_submit(std::move(on_submit)) {}

  // Key_Return is the main key and Key_Enter the one on the keypad. Returning true stops the event
  // here, so the text box does not also act on it; other keys pass through unchanged. Further
  // modifiers do not matter: Ctrl+Shift+Enter submits as well.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (!enter || !(key->modifiers() & Qt::ControlModifier)) return false;
    _on_submit();
    return true;
  }

 private:
  std::function<void()> _on_submit;
};

}  // namespace

QWidget* _make_transparent_toplevel(QWidget* parent, int width, int height, int offset_x,
                                    int offset_y) {
  // Qt::Window makes this a top-level window although it has a parent; the parent still owns it
  // and deletes it with itself.
  auto* window = new QWidget(
      parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
  // Closing only hides the window, so deleting it stays with the code that holds the pointer.
  window->setAttribute(Qt::WA_DeleteOnClose, false);
  window->setWindowTitle(QString());
  window->setAutoFillBackground(true);
  QPalette palette = window->palette();
  palette.setColor(QPalette::Window, QColor(qstr(TRANSPARENT_COLOR)));
  window->setPalette(palette);
  window->resize(width, height);
  const QPoint offset(offset_x, offset_y);
  // Without a parent the offset counts from (100, 100): the default offset of 180, 30 then puts
  // the corner at (280, 130).
  window->move(parent != nullptr
                   ? place_relative_to_pet(*parent, offset, QSize(width, height)).topLeft()
                   : QPoint(100, 100) + offset);
  return window;
}

ChatDialog::ChatDialog(QWidget* parent, SubmitCallback on_submit)
    : _parent(parent), _on_submit(std::move(on_submit)) {}

// If the parent has already deleted the window, the QPointer is null and the delete does nothing.
ChatDialog::~ChatDialog() { delete _dialog; }

// Tests whether the window object exists, not its state on the screen, so a window that is merely
// hidden still counts as visible.
bool ChatDialog::is_visible() const { return !_dialog.isNull(); }

void ChatDialog::show() {
  _saving = false;
  delete _dialog;  // a second show always builds a fresh, empty dialog
  _dialog = _make_transparent_toplevel(_parent, 320, 150);
  _build_ui();
  bind_escape(_dialog, [this] { _close(); });
  auto* submit_key = new SubmitKey(_dialog, [this] { _submit(); });
  _dialog->installEventFilter(submit_key);
  // A filter sees only the events of the object it is installed on, and a key goes to the focused
  // widget first, so the children need it too. The list is taken once: this must come after
  // _build_ui, and a widget added later would not submit on Ctrl+Enter.
  for (auto* child : _dialog->findChildren<QWidget*>()) child->installEventFilter(submit_key);
  present(_dialog);
  _text_input->setFocus();
}

void ChatDialog::_build_ui() {
  const DialogFrame frame = build_dialog_frame(_dialog, QStringLiteral("💢 吐槽一下"),
                                               to_qfont(TITLE_FONT), [this] { _close(); });
  frame.layout->addSpacing(8);

  auto* row_widget = new QWidget(frame.body);
  row_widget->setObjectName("inputRow");
  row_widget->setStyleSheet(QString("#inputRow { background: %1; }").arg(role("input_bg")));
  auto* row = new QHBoxLayout(row_widget);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);

  _text_input = new QPlainTextEdit(row_widget);
  // Emoji in the text come from the system's fallback font: named, the colour emoji font
  // makes laying out a pasted line of 100,000 emoji take 25 s (a quarter millisecond each).
  QFont input_font = to_qfont(INPUT_FONT);
  QStringList families = input_font.families();
  families.removeAll(QStringLiteral("Noto Color Emoji"));
  input_font.setFamilies(families);
  _text_input->setFont(input_font);
  _text_input->setFrameShape(QFrame::NoFrame);
  _text_input->setWordWrapMode(QTextOption::WordWrap);
  _text_input->setTabChangesFocus(true);
  _text_input->setStyleSheet(QString("QPlainTextEdit { color: %1; background: %2; "
                                     "padding: 6px 8px; border: none; }")
                                 .arg(role("input_fg"), role("input_bg")));
  QPalette palette = _text_input->palette();
  palette.setColor(QPalette::Text, QColor(role("input_fg")));  // also the caret
  _text_input->setPalette(palette);
  const int line = QFontMetrics(_text_input->font()).lineSpacing();
  // Three lines of text plus the 6 px of padding above and below from the style sheet: a line
  // spacing of 20 gives 72.
  _text_input->setMinimumHeight(3 * line + 12);
  row->addWidget(_text_input, 1);

  auto* send = new QPushButton(QStringLiteral("发送"), row_widget);
  send->setFocusPolicy(Qt::NoFocus);  // a click leaves the keyboard in the text box
  send->setFont(to_qfont(BUTTON_FONT));
  send->setFlat(true);
  send->setCursor(Qt::PointingHandCursor);
  // The button keeps its own width but grows to the height of the text box beside it.
  send->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  send->setStyleSheet(QString("QPushButton { color: %1; background: %2; border: none; "
                              "padding: 0 8px; }"
                              "QPushButton:pressed { color: %1; background: #EF5350; }")
                          .arg(role("button_fg"), role("accent")));
  QObject::connect(send, &QPushButton::clicked, [this] { _submit(); });
  row->addWidget(send);
  frame.layout->addWidget(row_widget, 1);

  _status = dialog_label(frame.body, QString(), to_qfont(LABEL_FONT), DIALOG_FG);
  _status->hide();
  frame.layout->addWidget(_status);
}

// An empty text also hides the line, so the layout gives its room back to the text box.
void ChatDialog::_say(const QString& text) {
  if (_status.isNull()) return;
  _status->setText(text);
  _status->setVisible(!text.isEmpty());
}

// Does nothing while a save is running, so a second click or Ctrl+Enter cannot hand over the same
// text twice. A text that is empty after trimming is ignored without a message.
void ChatDialog::_submit() {
  if (_text_input.isNull() || _saving) return;
  const std::string text = utf8::trim(_text_input->toPlainText().toStdString());
  if (text.empty()) return;
  // size() counts UTF-8 bytes, not characters: a common Chinese character takes 3, so about a
  // third as many of them fit. A text of exactly the limit still passes.
  if (text.size() > MAX_COMPLAINT_BYTES) return _say(TOO_LONG_TEXT);
  _say(QString());
  // Starts as Taken so that without a callback the dialog simply clears and closes.
  Submit outcome = Submit::Taken;
  // Not taken: keep what the user typed and stay open.
  if (_on_submit &&
      !report_failure("complaint not recorded", [&] { outcome = _on_submit(text); })) {
    return;
  }
  if (outcome == Submit::Saving) {
    // Set only after the callback has returned, so finish_saving has to come later: called from
    // inside the callback it would find _saving false and do nothing.
    _saving = true;
    return _say(SAVING_TEXT);
  }
  _taken();
}

// A result that arrives after the dialog was closed or reopened is dropped, because both reset
// _saving. When the text was not taken, only the status line is cleared and the user can submit
// again.
void ChatDialog::finish_saving(bool taken) {
  if (!_saving) return;
  _saving = false;
  if (taken) return _taken();
  _say(QString());
}

void ChatDialog::_taken() {
  if (!_text_input.isNull()) _text_input->clear();
  _close();
}

void ChatDialog::_close() {
  _saving = false;
  dispose(_dialog);
}

}  // namespace vexling
