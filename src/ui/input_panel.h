#pragma once
// The chat dialog where the user types a complaint, and the borderless dark panel that the
// small dialogs beside the pet share.

#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <string>

namespace vexling {

// A new borderless, always-on-top top-level window owned by parent, width x height, with
// its top-left corner at the parent's position plus the offset (kept on the parent's
// screen), raised and holding the keyboard focus.
QWidget* _make_transparent_toplevel(QWidget* parent, int width, int height, int offset_x = 180,
                                    int offset_y = 30);

inline const QString SAVING_TEXT = QStringLiteral("正在保存…");
inline const QString TOO_LONG_TEXT = QStringLiteral("内容太长（上限 1 MB），请删减后再发送");

class ChatDialog {
 public:
  // What the controller made of a submitted text: taken, or still being saved (the dialog
  // then waits for finish_saving). A text it cannot take makes it throw.
  enum class Submit { Taken, Saving };
  using SubmitCallback = std::function<Submit(const std::string&)>;

  ChatDialog(QWidget* parent, SubmitCallback on_submit);
  ~ChatDialog();
  ChatDialog(const ChatDialog&) = delete;
  ChatDialog& operator=(const ChatDialog&) = delete;

  // Opens a fresh, empty dialog, replacing one that is open (and giving up its save).
  void show();
  bool is_visible() const;
  // A submitted text is being saved; closing the dialog gives the save up.
  bool is_saving() const { return _saving; }
  // Ends the save: taken closes the dialog as a submit does; otherwise the text stays.
  void finish_saving(bool taken);

  QWidget* window() const { return _dialog; }
  QPlainTextEdit* text_input() const { return _text_input; }
  // The line below the text box ("正在保存…", the length limit), hidden when empty.
  QLabel* status() const { return _status; }

  void _submit();
  void _close();

 private:
  void _build_ui();
  void _say(const QString& text);
  void _taken();

  QWidget* _parent;
  SubmitCallback _on_submit;
  QPointer<QWidget> _dialog;
  QPointer<QPlainTextEdit> _text_input;
  QPointer<QLabel> _status;
  bool _saving = false;
};

}  // namespace vexling
