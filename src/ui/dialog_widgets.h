#pragma once
// Pieces shared by the titled dialogs (the questionnaire and the settings): the window itself
// and labels and buttons in the dialog colours.

#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>
#include <string_view>

#include "ui/styles.h"

class QLabel;
class QPushButton;
class QWidget;

namespace vexling {

// The lowest coordinate a titled dialog opens at, on either axis.
inline constexpr int DIALOG_MIN_COORD = 50;

// A new ordinary top-level window owned by parent, with a title bar: fixed size, always on
// top, DIALOG_BG background, deleted when it is closed. Not shown yet.
QWidget* make_titled_dialog(QWidget* parent, const QString& title, QSize size);

// Shows window with its frame at the parent's (the pet's) position plus offset, each
// coordinate raised to at least DIALOG_MIN_COORD (a missing parent counts as one at the
// origin), placed by show_beside_pet: inside the available area of the pet's screen.
void show_titled_dialog(QWidget* window, QPoint offset);

// A label in font and colour (a COLORS role or "#RRGGBB") on DIALOG_BG.
QLabel* make_label(const QString& text, const FontSpec& font, std::string_view color,
                   QWidget* parent);

enum class ButtonLook {
  accent,  // button_fg on accent, "#EF5350" while pressed
  plain,   // button_fg on button_bg, button_hover while pressed
};

// A flat BUTTON_FONT button with a hand cursor and the given inner margins.
QPushButton* make_button(const QString& text, ButtonLook look, int pad_x, int pad_y,
                         QWidget* parent);

}  // namespace vexling
