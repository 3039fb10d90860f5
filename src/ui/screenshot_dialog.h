#pragma once
// The result dialog after a share card was written: it names the file, shows the share text
// for copying, and offers another text through the controller's regenerate callback. A
// borderless panel beside the pet (180 px right of and 30 px below the main window).

#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <string>

class QPlainTextEdit;
class QPushButton;

namespace vexling {

class ClipboardWriter;

class ScreenshotDialog {
 public:
  // clipboard_writer is optional (it must outlive the dialog); without it "📋复制文案" uses
  // the toolkit's clipboard.
  explicit ScreenshotDialog(QWidget* parent, ClipboardWriter* clipboard_writer = nullptr);
  ~ScreenshotDialog();
  ScreenshotDialog(const ScreenshotDialog&) = delete;
  ScreenshotDialog& operator=(const ScreenshotDialog&) = delete;

  // Opens a fresh dialog for a written card, replacing one that is open. text_type is
  // "crazy", "yinyang" or "tucao" (anything else shows the camera mark).
  void show(const std::string& filepath, const std::string& text, const std::string& text_type);
  // The action of "🔄换一条"; read when the button is clicked. The callback may call show().
  void set_regenerate_callback(std::function<void()> cb);

  void _regenerate();
  // Copies the trimmed share text; the button reads "✅已复制" for 1.5 s. An empty text
  // does nothing. An error of the clipboard writer propagates.
  void _copy_result();
  void _close();

  QWidget* window() const { return _dialog; }
  QPlainTextEdit* result_text() const { return _result_text; }
  QPushButton* copy_button() const { return _copy_btn; }

  // The mark after "📷 合影 " in the title.
  static std::string type_mark(const std::string& text_type);

 private:
  void _build_ui(const std::string& filepath, const std::string& text,
                 const std::string& text_type);

  QWidget* _parent;
  ClipboardWriter* _clipboard_writer;
  QPointer<QWidget> _dialog;
  QPointer<QPlainTextEdit> _result_text;
  QPointer<QPushButton> _copy_btn;
  std::function<void()> _regenerate_cb;
};

}  // namespace vexling
