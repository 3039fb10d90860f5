/*
 * Creates the windows, labels and buttons of the titled dialogs, with colours and fonts applied at
 * creation. A caller makes the window hidden, fills it, then passes it to show_titled_dialog,
 * which leaves the placement to show_beside_pet. Nothing is kept here; Qt parents own the results.
 */
#include "ui/dialog_widgets.h"

#include <QLabel>
#include <QPushButton>
#include <QRect>
#include <QWidget>
#include <algorithm>

#include "ui/dialog_frame.h"
#include "ui/screen_fit.h"

namespace vexling {

namespace {

// Text starting with "#" is used as it is, so "#EF5350" passes through, while "accent" is looked
// up with color_of.
QString color_text(std::string_view color) {
  return qstr(color.starts_with('#') ? color : color_of(color));
}

}  // namespace

QWidget* make_titled_dialog(QWidget* parent, const QString& title, QSize size) {
  auto* window = new QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint);
  // Closing from the title bar destroys the window, so a holder needs a QPointer or it is left
  // dangling.
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setWindowTitle(title);
  window->setFixedSize(size);
  window->setAutoFillBackground(true);
  QPalette palette = window->palette();
  palette.setColor(QPalette::Window, QColor(qstr(DIALOG_BG)));
  window->setPalette(palette);
  return window;
}

void show_titled_dialog(QWidget* window, QPoint offset) {
  show_beside_pet(window, offset, DIALOG_MIN_COORD);
}

QLabel* make_label(const QString& text, const FontSpec& font, std::string_view color,
                   QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setFont(to_qfont(font));
  label->setTextFormat(Qt::PlainText);
  label->setStyleSheet(
      QString("color: %1; background: %2;").arg(color_text(color), qstr(DIALOG_BG)));
  return label;
}

QPushButton* make_button(const QString& text, ButtonLook look, int pad_x, int pad_y,
                         QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setFont(to_qfont(BUTTON_FONT));
  button->setFlat(true);
  button->setCursor(Qt::PointingHandCursor);
  const bool accent = look == ButtonLook::accent;
  // The first arg call fills %1 to %3, the next two fill %4 and %5. Style sheet padding lists
  // vertical before horizontal, so pad_y goes first: pad_x 8 and pad_y 2 give "padding: 2px 8px".
  button->setStyleSheet(QString("QPushButton { color: %1; background: %2; border: none; "
                                "padding: %4px %5px; }"
                                "QPushButton:pressed { background: %3; }")
                            .arg(color_text("button_fg"),
                                 color_text(accent ? "accent" : "button_bg"),
                                 color_text(accent ? "#EF5350" : "button_hover"))
                            .arg(pad_y)
                            .arg(pad_x));
  return button;
}

}  // namespace vexling
