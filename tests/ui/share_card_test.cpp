/*
 * Renders share cards into images and checks them pixel by pixel, together with the helpers for
 * layout, wrapping, nickname cutting and colour parsing. The rendering tests build a
 * ShareCardContent with content(), pass it through render() and then either probe single pixels
 * for exact colours or take the bounding box of the differences between two cards. Picture files
 * are written by picture() into a folder private to the test. One shared card_fonts() result
 * supplies the fonts, so the wrapping tests measure with the same font objects the renderer is
 * handed.
 */
#include "ui/share_card.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QFontMetricsF>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "support/temp_dir.h"
#include "util/utf8.h"

namespace vexling {
namespace {

using testing::TempDir;

// The opaque background of the card. A pixel equal to it has nothing drawn on it, so probes one
// step outside a shape expect this colour to prove where the shape ends.
const QColor FACE(255, 253, 240, 255);

QColor at(const QImage& card, int x, int y) { return card.pixelColor(x, y); }

std::string hex(const QColor& c) {
  return c.name(QColor::HexArgb).toStdString();  // #AARRGGBB in failure messages
}

// A macro keeps the failure location at the calling test's line. Comparing hex strings makes alpha
// count as well as colour and prints both readably. x and y are expanded again in the message, so
// pass expressions without side effects.
#define EXPECT_PIXEL(card, x, y, expected) \
  EXPECT_EQ(hex(at(card, x, y)), hex(expected)) << "at (" << (x) << ", " << (y) << ")"

// A picture file: solid colour, or its left half fully transparent.
std::filesystem::path picture(const TempDir& dir, QSize size, QColor colour,
                              bool transparent_left_half = false) {
  // The format must have an alpha channel, or the transparent left half could not be stored.
  QImage image(size, QImage::Format_RGBA8888);
  image.fill(colour);
  if (transparent_left_half) {
    for (int y = 0; y < size.height(); ++y) {
      for (int x = 0; x < size.width() / 2; ++x) image.setPixelColor(x, y, Qt::transparent);
    }
  }
  // The name depends on the size alone, so a second call with the same folder and size overwrites
  // the first file. The stale picture test relies on this.
  const auto path = dir.path() / ("pet_" + std::to_string(size.width()) + "x" +
                                  std::to_string(size.height()) + ".png");
  image.save(QString::fromStdString(path.string()), "PNG");
  return path;
}

// Label and date are fixed, so two cards built here differ only in what a test changes on purpose.
// The default empty path stands for a card without a picture.
ShareCardContent content(int level, std::filesystem::path pet = {}) {
  ShareCardContent c;
  c.level = level;
  c.label = "相当生气";
  c.date = {2024, 5, 1};
  c.picture = std::move(pet);
  return c;
}

QImage render(const ShareCardContent& c) { return render_share_card(c, card_fonts().fonts); }

// The bounding box of the pixels in which two cards differ.
QRect difference(const QImage& a, const QImage& b) {
  // Uniting a null rectangle with another gives the other, so the first differing pixel becomes
  // the box, and equal cards return QRect(). Both images must have the same size, since b is read
  // at a's coordinates.
  QRect box;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (a.pixel(x, y) != b.pixel(x, y)) box |= QRect(x, y, 1, 1);
    }
  }
  return box;
}

TEST(ShareCardLayout, PlacesPetBadgeLabelDividerAndTextLines) {
  struct Case {
    int level;
    std::optional<QSize> picture;
    std::optional<QRect> placed;
    QPoint badge;
    int label_y, streak_y, divider_y;
  };
  // In each row the shape is centred on (240, 180): 500 x 500 becomes 210 x 210 at 240 - 105 = 135
  // and 180 - 105 = 75. The rest hangs off its edges: the badge sits 5 px in from the right edge
  // and 5 px above the top (345 - 5, 75 - 5), the label 25 px below the bottom (285 + 25 = 310),
  // the streak 27 px further and the divider 23 px after that.
  const Case cases[] = {
      {50, QSize(500, 500), QRect(135, 75, 210, 210), {340, 70}, 310, 337, 360},
      {0, QSize(1000, 200), QRect(30, 138, 420, 84), {445, 133}, 247, 274, 297},
      {50, std::nullopt, std::nullopt, {320, 90}, 290, 317, 340},
      // Not a table key: the level-0 row (size 60).
      {55, std::nullopt, std::nullopt, {295, 115}, 265, 292, 315},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    const CardLayout layout = card_layout(c.level, c.picture);
    EXPECT_EQ(layout.picture, c.placed);
    EXPECT_EQ(layout.badge, c.badge);
    EXPECT_EQ(layout.label_y, c.label_y);
    EXPECT_EQ(layout.streak_y, c.streak_y);
    EXPECT_EQ(layout.divider_y, c.divider_y);
  }
  // The first text line lies 20 px under the divider (360 + 20) and the following ones 26 px
  // apart.
  const CardLayout fifty = card_layout(50, QSize(500, 500));
  EXPECT_EQ((std::vector{fifty.text_line_y(0), fifty.text_line_y(1), fifty.text_line_y(2),
                         fifty.text_line_y(3)}),
            (std::vector{380, 406, 432, 458}));
}

TEST(ShareCard, ShapesLeaveExactColoursAndTransparentCorners) {
  TempDir dir;
  const QColor green(10, 200, 30, 255);
  const QImage card = render(content(50, picture(dir, {500, 500}, green)));
  ASSERT_EQ(card.size(), QSize(480, 640));
  ASSERT_TRUE(card.hasAlphaChannel());

  // The last two points lie a little inside the image, so the corners must be cut away by more
  // than their outermost pixel.
  for (const QPoint corner : {QPoint(0, 0), QPoint(479, 0), QPoint(0, 639), QPoint(479, 639),
                              QPoint(2, 2), QPoint(477, 637)}) {
    EXPECT_EQ(card.pixelColor(corner).alpha(), 0) << corner.x() << "," << corner.y();
  }
  const QColor outline(200, 185, 160, 255);
  // Row 320 is half way down, clear of the corners. The outline fills x 0 to 2 and the face begins
  // at 3.
  EXPECT_PIXEL(card, 0, 320, outline);
  EXPECT_PIXEL(card, 2, 320, outline);
  EXPECT_PIXEL(card, 3, 320, FACE);
  // The three translucent inner frames keep their alpha in the file.
  EXPECT_PIXEL(card, 6, 320, QColor(220, 205, 175, 100));
  // Alpha 75 can only be read back if the frame replaces the face's pixels: blending over an
  // opaque face would give alpha 255.
  EXPECT_PIXEL(card, 9, 320, QColor(220, 205, 175, 75));
  EXPECT_PIXEL(card, 12, 320, QColor(220, 205, 175, 50));
  // The mirrored sides of the outer frame: 479 - 6 = 473 and 639 - 6 = 633.
  EXPECT_PIXEL(card, 473, 320, QColor(220, 205, 175, 100));
  EXPECT_PIXEL(card, 240, 633, QColor(220, 205, 175, 100));
  EXPECT_PIXEL(card, 7, 320, FACE);

  // The picture, scaled to 210 x 210 at (135, 75).
  EXPECT_PIXEL(card, 135, 180, green);
  // The last picture column is 135 + 210 - 1 = 344 and the last row 75 + 210 - 1 = 284; one pixel
  // further the face must show.
  EXPECT_PIXEL(card, 344, 180, green);
  EXPECT_PIXEL(card, 240, 284, green);
  EXPECT_PIXEL(card, 134, 180, FACE);
  EXPECT_PIXEL(card, 345, 180, FACE);
  EXPECT_PIXEL(card, 240, 285, FACE);

  // Badge around (340, 70): white outline 2 px, red inside (left of the digits).
  EXPECT_PIXEL(card, 316, 70, QColor(255, 255, 255, 255));
  EXPECT_PIXEL(card, 320, 70, QColor(255, 107, 107, 255));
  EXPECT_PIXEL(card, 340, 47, QColor(255, 255, 255, 255));

  // Divider at y 360 from x 40 to 440, footer rule at 575.
  const QColor divider(180, 160, 140, 150);
  EXPECT_PIXEL(card, 40, 360, divider);
  EXPECT_PIXEL(card, 440, 360, divider);
  EXPECT_PIXEL(card, 39, 360, FACE);
  EXPECT_PIXEL(card, 441, 360, FACE);
  EXPECT_PIXEL(card, 240, 359, FACE);
  EXPECT_PIXEL(card, 240, 361, FACE);
  EXPECT_PIXEL(card, 240, 575, QColor(180, 160, 140, 100));
}

TEST(ShareCard, DrawnPetWhenThePictureIsMissingOrBroken) {
  TempDir dir;
  const auto broken = dir.path() / "broken.png";
  // The stream is a temporary, so the file is flushed and closed before any card reads it.
  std::ofstream(broken, std::ios::binary) << "not a png";
  for (const auto& pet : {dir.path() / "missing.png", broken}) {
    const QImage card = render(content(50, pet));
    const QColor orange(0xFF, 0x98, 0x00, 255);
    EXPECT_PIXEL(card, 240, 180, orange);  // body, half size 85
    // The body's top is at 180 - 85 = 95, so 96 is inside it and 93 is not. The ring's top is at
    // 180 - 105 = 75, so 77 lies on it and 73 beyond.
    EXPECT_PIXEL(card, 240, 96, orange);
    EXPECT_PIXEL(card, 240, 93, FACE);                          // between body and glow ring
    EXPECT_PIXEL(card, 240, 77, QColor(0xFF, 0x98, 0x00, 40));  // glow ring, half size 105
    EXPECT_PIXEL(card, 240, 73, FACE);
    EXPECT_PIXEL(card, 296, 90, QColor(255, 255, 255, 255));  // badge around (320, 90)
    EXPECT_PIXEL(card, 299, 90, QColor(255, 107, 107, 255));
  }
  // Level 55 takes the level-0 row's colour and size.
  const QImage card = render(content(55));
  // Half size 60 puts the top of the body at 180 - 60 = 120, between the two probes at 121 and
  // 118.
  EXPECT_PIXEL(card, 240, 180, QColor(0x4C, 0xAF, 0x50, 255));
  EXPECT_PIXEL(card, 240, 121, QColor(0x4C, 0xAF, 0x50, 255));
  EXPECT_PIXEL(card, 240, 118, FACE);
}

TEST(ShareCard, PictureIsPastedWithItsAlphaAsTheMask) {
  TempDir dir;
  // Scaled to 210 px from x 135, the picture changes from transparent to blue near x 240. The
  // probes stay far from there, because scaling may mix the two halves at the seam.
  const QImage card = render(content(50, picture(dir, {500, 500}, QColor(0, 0, 255, 255), true)));
  EXPECT_PIXEL(card, 150, 180, FACE);  // transparent half: the card shows through
  EXPECT_PIXEL(card, 330, 180, QColor(0, 0, 255, 255));
}

// The renderer keeps the last picture it scaled: a file changed or removed since must show as
// it is now, and the same picture at another level takes that level's size.
TEST(ShareCard, APictureChangedOrRemovedSinceTheLastCardIsNotShownStale) {
  TempDir dir;
  const QColor green(10, 200, 30, 255);
  const QColor red(200, 10, 30, 255);
  const auto pet = picture(dir, {500, 500}, green);
  // This render makes the renderer hold the green picture; without it the later cards would have
  // nothing stale to show.
  EXPECT_PIXEL(render(content(50, pet)), 240, 180, green);

  const auto bytes = std::filesystem::file_size(pet);
  picture(dir, {500, 500}, red);  // same name, pixel size and byte count
  // The test only proves something if the byte count really is equal, since a different count
  // would give the change away. Hence an ASSERT.
  ASSERT_EQ(std::filesystem::file_size(pet), bytes);
  EXPECT_PIXEL(render(content(50, pet)), 240, 180, red);

  // The larger box starts at 240 - 130 = 110 and 180 - 130 = 50. A copy still scaled for level 50
  // would start at 135 and leave x 110 bare.
  const QImage larger = render(content(100, pet));  // 260 x 260 at (110, 50)
  EXPECT_PIXEL(larger, 110, 180, red);
  EXPECT_PIXEL(larger, 109, 180, FACE);
  EXPECT_PIXEL(larger, 240, 50, red);
  EXPECT_PIXEL(larger, 240, 49, FACE);

  std::filesystem::remove(pet);
  EXPECT_PIXEL(render(content(50, pet)), 240, 180, QColor(0xFF, 0x98, 0x00, 255));  // drawn pet
}

TEST(ShareCard, TextIsWrittenWithItsInkAlpha) {
  ShareCardContent c = content(50);
  c.label = "一";  // one horizontal stroke through the label's middle line
  const QImage card = render(c);
  bool full_ink = false;
  // Without a picture the label's y at level 50 is 290. The exact row of the stroke depends on the
  // font, so ten rows either way are searched, and one pixel of pure ink is enough because
  // smoothed edges are mixed with the face.
  for (int y = 280; y < 300; ++y) {
    full_ink = full_ink || card.pixelColor(240, y) == QColor(0xFF, 0x98, 0x00, 255);
  }
  EXPECT_TRUE(full_ink);
  c.text = "一";
  const QImage with_text = render(c);
  bool translucent_ink = false;
  for (int y = 360; y < 380; ++y) {
    translucent_ink = translucent_ink || with_text.pixelColor(240, y) == QColor(60, 50, 40, 240);
  }
  EXPECT_TRUE(translucent_ink);
}

TEST(ShareCard, OptionalElementsAppearOnlyUnderTheirConditionsAndInTheirPlace) {
  ShareCardContent base = content(50);
  // The summary has to exist in the base, because the complaint count case writes through it.
  base.mood_summary = MoodSummary{};  // count 0
  const QImage plain = render(base);

  struct Case {
    const char* element;
    std::function<void(ShareCardContent&)> enable;
    QRect band;  // where the element's ink must stay
  };
  const Case cases[] = {
      {"nickname", [](auto& c) { c.username = "小明"; }, QRect(200, 15, 80, 30)},
      {"streak", [](auto& c) { c.consecutive_days = 3; }, QRect(130, 302, 220, 30)},
      {"share text", [](auto& c) { c.text = "今天也很烦"; }, QRect(180, 350, 120, 30)},
      {"complaint count", [](auto& c) { c.mood_summary->count = 7; }, QRect(360, 583, 91, 20)},
      {"reset count", [](auto& c) { c.reset_count = 2; }, QRect(30, 598, 140, 20)},
      {"final grudge", [](auto& c) { c.final_grudge = 50; }, QRect(300, 598, 151, 20)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element);
    // Each case starts from a fresh copy, so elements switched on earlier cannot add to the
    // difference.
    ShareCardContent with = base;
    c.enable(with);
    const QRect changed = difference(plain, render(with));
    EXPECT_FALSE(changed.isEmpty());
    // The box spans every changed pixel, so a single one outside the band fails, including any
    // other element that was pushed aside.
    EXPECT_TRUE(c.band.contains(changed))
        << changed.x() << "," << changed.y() << " " << changed.width() << "x" << changed.height();
  }
  // Always there, even with every optional element off: the date and the product name.
  const auto has_ink = [&](const QRect& box) {
    // QRect::bottom() and right() are the last row and column inside the box, hence <= in both
    // loops.
    for (int y = box.top(); y <= box.bottom(); ++y) {
      for (int x = box.left(); x <= box.right(); ++x) {
        if (plain.pixelColor(x, y) != FACE) return true;
      }
    }
    return false;
  };
  EXPECT_TRUE(has_ink(QRect(30, 585, 100, 16)));
  EXPECT_TRUE(has_ink(QRect(210, 608, 60, 20)));
  EXPECT_FALSE(has_ink(QRect(300, 585, 150, 12)));  // no complaint count for count 0
}

TEST(ShareCard, DrawsOnlyTheFirstFourLinesOfTheShareText) {
  const std::string text =
      "老板又让我周末加班说是为了公司的未来可我的未来在哪里呢我每天早上七点起床晚上十点才"
      "到家工资三年没涨过绩效还说我不够努力这日子真是没法过了明天还要继续开会开到天黑"
      "周报月报季度总结年终述职一个接一个领导画的饼比我的头还大同事甩的锅比我的桌子还重";
  const auto lines = _wrap_text(text, card_fonts().fonts.large, 400);
  // Six lines leave at least two for the renderer to drop, and the ASSERT also protects the
  // indexing of the first four below.
  ASSERT_GE(lines.size(), 6u);
  ShareCardContent full = content(50);
  full.text = text;
  ShareCardContent four = full;
  // No separator is needed: wrapping loses no characters, and greedy breaking splits the joined
  // text at the same places again.
  four.text = lines[0] + lines[1] + lines[2] + lines[3];
  EXPECT_EQ(difference(render(full), render(four)), QRect());
}

TEST(WrapText, BreaksGreedilyByMeasuredWidth) {
  const QFont font = card_fonts().fonts.large;
  const QFontMetricsF metrics(font);
  const auto width = [&](const std::string& s) {
    return metrics.horizontalAdvance(QString::fromStdString(s));
  };
  struct Case {
    std::string text;
    int max_width;
  };
  const Case cases[] = {
      {"打工人打工魂打工都是人上人今天又是元气满满的一天吗当然不是", 120},
      {"mixed 中英 text with spaces 和标点，还有😀表情", 90},
      {"宽", 5},  // a character wider than the limit stands alone
      {"ab\xff\xfe", 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto lines = _wrap_text(c.text, font, c.max_width);
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      ASSERT_FALSE(lines[i].empty());
      joined += lines[i];
      // A lone character may exceed the limit, as there is nothing left to split, so only longer
      // lines are measured.
      if (utf8::length(lines[i]) > 1) {
        EXPECT_LE(width(lines[i]), c.max_width);
      }
      if (i + 1 < lines.size()) {  // greedy: the next line's first character did not fit
        // Without this check, a wrapper that broke after each character would pass the width test.
        EXPECT_GT(width(lines[i] + utf8::substr(lines[i + 1], 0, 1)), c.max_width);
      }
    }
    // Joining the lines must restore the whole text, spaces at the breaks included. Invalid bytes
    // are compared in their sanitized form.
    EXPECT_EQ(joined, utf8::sanitize(c.text));
  }
  EXPECT_EQ(_wrap_text("宽宽", font, 5), (std::vector<std::string>{"宽", "宽"}));
  // Empty text gives no lines at all, rather than one empty line.
  EXPECT_TRUE(_wrap_text("", font, 400).empty());
  // An emoji is one character, never split into halves.
  for (const auto& line : _wrap_text("😀😀😀😀", font, 1)) EXPECT_EQ(line, "😀");
}

TEST(CardText, NicknameCutAndColourParsing) {
  // Twelve characters are shown whole; with thirteen, eleven remain and the ellipsis is the
  // twelfth. The emoji row shows that characters are counted, not bytes or UTF-16 units.
  const std::pair<std::string, std::string> nicknames[] = {
      {"", ""},
      {"一二三四五六七八九十壹贰", "一二三四五六七八九十壹贰"},
      {"一二三四五六七八九十壹贰叁", "一二三四五六七八九十壹…"},
      {"😀😀😀😀😀😀😀😀😀😀😀😀😀", "😀😀😀😀😀😀😀😀😀😀😀…"},
  };
  for (const auto& [name, shown] : nicknames) EXPECT_EQ(card_nickname(name), shown) << name;

  EXPECT_EQ(_hex_to_rgb("#FF9800"), (std::array{255, 152, 0}));
  // Repeated leading # signs are dropped and lower-case digits accepted: 4c is 4 * 16 + 12 = 76.
  EXPECT_EQ(_hex_to_rgb("##4caf50"), (std::array{76, 175, 80}));
  EXPECT_EQ(_hex_to_rgb("880E4F"), (std::array{136, 14, 79}));
  for (const char* bad : {"#12345", "#GG0000", "", "###"}) {
    EXPECT_THROW(_hex_to_rgb(bad), std::invalid_argument) << bad;
  }
}

TEST(CardFonts, ChineseCapableFontsAtTheCardSizes) {
  // Bound by reference, because the last check compares addresses and a copy would never match.
  const LocatedCardFonts& located = card_fonts();
  EXPECT_NE(located.source, CardFontSource::ToolkitDefault);
  const CardFonts& f = located.fonts;
  const std::pair<const QFont*, int> sizes[] = {
      {&f.title, 22}, {&f.large, 18},       {&f.medium, 14}, {&f.small, 12},
      {&f.badge, 28}, {&f.badge_label, 10}, {&f.streak, 16}};
  for (const auto& [font, pixels] : sizes) {
    SCOPED_TRACE(::testing::Message() << "the " << pixels << " px font");
    EXPECT_EQ(font->pixelSize(), pixels);
    EXPECT_TRUE(QFontMetricsF(*font).inFontUcs4(U'怒')) << font->family().toStdString();
  }
  EXPECT_EQ(&card_fonts(), &located);  // located once
}

}  // namespace
}  // namespace vexling
