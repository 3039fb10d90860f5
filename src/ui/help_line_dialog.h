#pragma once
// The help lines, reachable after the crisis bubble is gone: a borderless panel beside the
// pet (the shared dialog frame, kept on the pet's screen) that lists the hotlines, each with
// a "复制" button that puts its number on the clipboard, and what to call in danger.

#include <QPointer>
#include <QWidget>

namespace vexling {

class ClipboardWriter;

class HelpLineDialog {
 public:
  // clipboard_writer: where "复制" puts a number; the toolkit's clipboard when none.
  explicit HelpLineDialog(QWidget* parent, ClipboardWriter* clipboard_writer = nullptr);
  ~HelpLineDialog();
  HelpLineDialog(const HelpLineDialog&) = delete;
  HelpLineDialog& operator=(const HelpLineDialog&) = delete;

  // Opens a fresh dialog, replacing one that is open.
  void show();
  void _close();

  QWidget* window() const { return _dialog; }

 private:
  void _build_ui();

  QWidget* _parent;
  ClipboardWriter* _clipboard_writer;
  QPointer<QWidget> _dialog;
};

}  // namespace vexling
