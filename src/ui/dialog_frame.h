#pragma once
// The layout the share-card and statistics dialogs share inside a window from
// _make_transparent_toplevel: a border frame (2 px inner margin) filling the window, a main
// frame inside it (10 px left/right, 8 px top/bottom), a header row with the title at the
// left and the "✕" close button at the right, Escape bound to close, and a fixed size so that
// long lines are cut off rather than growing the window.

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <string_view>

class QLabel;
class QVBoxLayout;

namespace vexling {

struct DialogFrame {
  QWidget* body;        // the main frame; children go here
  QVBoxLayout* layout;  // the main frame's column, without spacing between rows
  QLabel* title;
};

DialogFrame build_dialog_frame(QWidget* window, const QString& title, const QFont& title_font,
                               const std::function<void()>& on_close);

// Binds Escape on the window and every widget in it (call after the layout is built).
void bind_escape(QWidget* window, const std::function<void()>& on_escape);

// A one-line label in font and colour on the dialog background; a text wider than the
// dialog is cut off.
QLabel* dialog_label(QWidget* parent, const QString& text, const QFont& font,
                     std::string_view color);

// Shows the window raised, with the keyboard focus.
void present(QWidget* window);

// Hides the window, deletes it later (the call may come from one of its own signals) and
// forgets it; nothing when none is held.
void dispose(QPointer<QWidget>& window);

QString qstr(std::string_view utf8_text);

}  // namespace vexling
