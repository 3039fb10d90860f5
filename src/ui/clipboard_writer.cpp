/*
 * Hands the text to the given writer, or without one replaces the toolkit clipboard's contents,
 * reading the text as UTF-8.
 */
#include "ui/clipboard_writer.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QString>

namespace vexling {

void copy_to_clipboard(ClipboardWriter* writer, const std::string& text) {
  if (writer != nullptr) {
    writer->write(text);
    return;
  }
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  clipboard->setText(QString::fromStdString(text));
}

}  // namespace vexling
