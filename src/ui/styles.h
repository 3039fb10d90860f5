#pragma once
// Fonts, the dialog colour map and the pet's centre point, derived from config.

#include <QFont>
#include <array>
#include <string_view>
#include <utility>

#include "config.h"

namespace vexling {

// A font as named by the styles: family, size in points, bold or not.
struct FontSpec {
  std::string_view family;
  int point_size;
  bool bold = false;
};

inline constexpr FontSpec TITLE_FONT{FONT_FAMILY, FONT_SIZE_TITLE, true};
inline constexpr FontSpec LABEL_FONT{FONT_FAMILY, FONT_SIZE_NORMAL};
inline constexpr FontSpec LARGE_FONT{FONT_FAMILY, FONT_SIZE_LARGE, true};
inline constexpr FontSpec BUTTON_FONT{FONT_FAMILY, FONT_SIZE_NORMAL};
inline constexpr FontSpec INPUT_FONT{FONT_FAMILY, FONT_SIZE_NORMAL};
inline constexpr FontSpec ICON_FONT{FONT_FAMILY, FONT_SIZE_LARGE};

inline constexpr int PET_CENTER_X = PET_CANVAS_SIZE / 2;
inline constexpr int PET_CENTER_Y = PET_CANVAS_SIZE / 2;

// Role name -> colour, in the order the dialogs list them.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 8> COLORS{{
    {"bg", DIALOG_BG},
    {"fg", DIALOG_FG},
    {"accent", ACCENT_COLOR},
    {"input_bg", INPUT_BG},
    {"input_fg", INPUT_FG},
    {"button_bg", BUTTON_BG},
    {"button_fg", BUTTON_FG},
    {"button_hover", BUTTON_HOVER},
}};

// The colour of a role in COLORS; throws std::out_of_range for an unknown role.
std::string_view color_of(std::string_view role);

// The Qt font for a FontSpec. The named family comes first; where it is missing (the Windows
// families on Linux) Qt falls back to Noto Sans CJK SC for Chinese and Noto Color Emoji for
// the icon glyphs.
QFont to_qfont(const FontSpec& wanted);

}  // namespace vexling
