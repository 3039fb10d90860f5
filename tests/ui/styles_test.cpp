/*
 * Checks the colour table and the font specs: roles keep their order, an unknown role throws, and
 * each spec becomes a QFont with its own size, weight and the glyphs the interface needs.
 */
#include "ui/styles.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QStringList>
#include <stdexcept>
#include <vector>

namespace vexling {
namespace {

TEST(Styles, ColorsKeepTheirRoleOrderAndLookUpByRole) {
  std::vector<std::string_view> roles;
  for (const auto& [role, color] : COLORS) roles.push_back(role);
  // Comparing the whole list also catches a role that was added or dropped.
  EXPECT_EQ(roles, (std::vector<std::string_view>{"bg", "fg", "accent", "input_bg", "input_fg",
                                                  "button_bg", "button_fg", "button_hover"}));
  EXPECT_EQ(color_of("bg"), "#1E1E1E");
  EXPECT_EQ(color_of("accent"), "#FF6B6B");
  EXPECT_EQ(color_of("button_hover"), "#5A5A5A");
  EXPECT_THROW(color_of("border"), std::out_of_range);
}

TEST(Styles, FontsKeepSizeAndWeightAndRenderChineseAndIconGlyphs) {
  struct Case {
    const char* name;
    FontSpec wanted;
    int points;
    bool bold;
  };
  for (const Case& c :
       {Case{"TITLE_FONT", TITLE_FONT, 16, true}, Case{"LABEL_FONT", LABEL_FONT, 10, false},
        Case{"LARGE_FONT", LARGE_FONT, 14, true}, Case{"ICON_FONT", ICON_FONT, 14, false}}) {
    SCOPED_TRACE(c.name);
    const QFont font = to_qfont(c.wanted);
    EXPECT_EQ(font.families().front(), "Microsoft YaHei");
    EXPECT_EQ(font.pointSize(), c.points);
    EXPECT_EQ(font.bold(), c.bold);
    const QFontMetrics metrics(font);
    // The emoji lie beyond U+FFFF and need two QChars each, so the lookup must take whole code
    // points.
    for (char32_t cp : {U'怨', U'气', U'🧊', U'📊', U'💬'}) {
      EXPECT_TRUE(metrics.inFontUcs4(cp)) << "U+" << std::hex << unsigned(cp);
    }
  }
}

}  // namespace
}  // namespace vexling
