/*
 * Lists the entries of HELP_LINES in a panel, one row per entry, and copies a number when its
 * button is clicked. show closes an earlier panel, builds a new one and binds Escape after the
 * rows exist. The close button and Escape share _close, which clears _dialog.
 */
#include "ui/help_line_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>  // input_panel.h keeps a QPointer to one
#include <QPushButton>
#include <QVBoxLayout>
#include <string>

#include "data/crisis_tables.h"
#include "ui/clipboard_writer.h"
#include "ui/dialog_frame.h"
#include "ui/dialog_widgets.h"
#include "ui/input_panel.h"
#include "ui/styles.h"

namespace vexling {

HelpLineDialog::HelpLineDialog(QWidget* parent, ClipboardWriter* clipboard_writer)
    : _parent(parent), _clipboard_writer(clipboard_writer) {}

// Removes an open panel together with its callbacks, which capture this; a panel already destroyed
// by its parent leaves a null QPointer.
HelpLineDialog::~HelpLineDialog() { delete _dialog; }

void HelpLineDialog::show() {
  _close();
  _dialog = _make_transparent_toplevel(_parent, 300, 190);
  _dialog->setWindowTitle(QStringLiteral("求助热线"));
  _build_ui();
  bind_escape(_dialog, [this] { _close(); });
  present(_dialog);
}

void HelpLineDialog::_build_ui() {
  const DialogFrame frame = build_dialog_frame(_dialog, QStringLiteral("💗 求助热线"),
                                               to_qfont(LARGE_FONT), [this] { _close(); });
  const QFont font = to_qfont(LABEL_FONT);
  frame.layout->addSpacing(6);
  for (const HelpLine& line : HELP_LINES) {
    auto* row = new QHBoxLayout();
    row->addWidget(
        dialog_label(frame.body, qstr(std::string(line.label) + "：" + std::string(line.number)),
                     font, DIALOG_FG),
        1);
    QPushButton* copy = make_button(QStringLiteral("复制"), ButtonLook::plain, 8, 2, frame.body);
    copy->setObjectName(qstr(std::string("copy_") + std::string(line.number)));
    // The closure owns its copy of the number, so a click long after the loop has ended does not
    // depend on the loop variable.
    QObject::connect(copy, &QPushButton::clicked, [this, number = std::string(line.number)] {
      copy_to_clipboard(_clipboard_writer, number);
    });
    row->addWidget(copy);
    frame.layout->addLayout(row);
    frame.layout->addSpacing(4);
  }
  frame.layout->addSpacing(4);
  frame.layout->addWidget(dialog_label(frame.body, qstr(EMERGENCY_NOTE), font, ACCENT_COLOR));
  frame.layout->addStretch(1);
}

void HelpLineDialog::_close() { dispose(_dialog); }

}  // namespace vexling
