#pragma once
// The chat dialog where the user types a complaint, and the borderless dark panel that the
// small dialogs beside the pet share.

#include <QPlainTextEdit>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <string>

namespace vexling {

// A new borderless, always-on-top top-level window owned by parent, width x height, with
// its top-left corner at the parent's position plus the offset (kept on the parent's
// screen), raised and holding the keyboard focus.
QWidget* _make_transparent_toplevel(QWidget* parent, int width, int height,
                                    int offset_x = 180, int offset_y = 30);

class ChatDialog {
 public:
  using SubmitCallback = std::function<void(const std::string&)>;

  ChatDialog(QWidget* parent, SubmitCallback on_submit);
  ~ChatDialog();
  ChatDialog(const ChatDialog&) = delete;
  ChatDialog& operator=(const ChatDialog&) = delete;

  // Opens a fresh, empty dialog, replacing one that is open.
  void show();
  bool is_visible() const;

  QWidget* window() const { return _dialog; }
  QPlainTextEdit* text_input() const { return _text_input; }

  void _submit();
  void _close();

 private:
  void _build_ui();

  QWidget* _parent;
  SubmitCallback _on_submit;
  QPointer<QWidget> _dialog;
  QPointer<QPlainTextEdit> _text_input;
};

}  // namespace vexling
