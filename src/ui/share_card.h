#pragma once
// The share card: a 480 x 640 RGBA picture of the pet at its level with a badge, its label,
// the user's streak, a share text, the day's figures, the nickname and the product name.
// Shapes are drawn without anti-aliasing and replace what is under them (alpha included);
// text is anti-aliased; outside the rounded face the card stays fully transparent.

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/mood_summary.h"
#include "ui/card_fonts.h"
#include "util/clock.h"

namespace vexling {

inline constexpr int CARD_WIDTH = 480;
inline constexpr int CARD_HEIGHT = 640;

// Where the card's pet-dependent elements go for one level.
struct CardLayout {
  std::optional<QRect> picture;  // the scaled picture's place; none for the drawn pet
  int half_w = 0;
  int half_h = 0;
  QPoint badge;  // centre of the level badge
  int label_y = 0;
  int streak_y = 0;
  int divider_y = 0;
  int text_line_y(int line) const { return divider_y + 20 + 26 * line; }
};

// The layout for a level (unknown levels use the row of level 0) and the size of its pet
// picture, or none when the pet is drawn.
CardLayout card_layout(int level, std::optional<QSize> picture_size);

// What one card shows. mood_summary and the counters only add lines when they are given and
// positive; an empty text or username leaves its element out.
struct ShareCardContent {
  int level = 0;
  std::string label;
  std::string text;
  int consecutive_days = 0;
  std::optional<MoodSummary> mood_summary;
  int reset_count = 0;
  int final_grudge = 0;
  std::string username;
  Date date;                      // printed as YYYY.MM.DD in the footer
  std::filesystem::path picture;  // the level's pet picture; missing or broken: drawn pet
};

// The card as a Format_RGBA8888 image (straight alpha).
QImage render_share_card(const ShareCardContent& content, const CardFonts& fonts);

// Greedy line breaking by measured width, one code point at a time: a character that would
// make the line wider than max_width starts a new line (a single too-wide character stands
// alone). Empty lines are never produced.
std::vector<std::string> _wrap_text(const std::string& text, const QFont& font, int max_width);

// The nickname as the card shows it: up to 12 characters whole, else 11 and "…".
std::string card_nickname(const std::string& username);

// "#RRGGBB" (any number of leading '#') to red, green, blue; throws std::invalid_argument for
// anything else.
std::array<int, 3> _hex_to_rgb(std::string_view hex_color);

}  // namespace vexling
