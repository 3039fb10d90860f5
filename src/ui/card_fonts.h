#pragma once
// The seven fonts of the share card, found once per process and reused.

#include <QFont>

namespace vexling {

struct CardFonts {
  QFont title;        // the level's label, 22 px
  QFont large;        // the share text, 18 px
  QFont medium;       // the nickname, 14 px
  QFont small;        // footer lines and the product name, 12 px
  QFont badge;        // the level number in the badge, 28 px
  QFont badge_label;  // the "%" in the badge, 10 px
  QFont streak;       // the streak line, 16 px
};

// Where the fonts came from, for diagnostics and tests.
enum class CardFontSource { YaHeiAndArial, ArialOnly, ChineseSystemFamily, ToolkitDefault };

struct LocatedCardFonts {
  CardFonts fonts;
  CardFontSource source;
};

// "msyh.ttc" (the badge from "arial.ttf") from the system's font folders; when either file is
// missing, every font from "arial.ttf"; when that is missing too, the installed family
// "Noto Sans CJK SC" so that Chinese still shows; else the toolkit's default font. Sizes are
// em heights in pixels. Needs a QGuiApplication; the search runs on the first call only.
const LocatedCardFonts& card_fonts();

}  // namespace vexling
