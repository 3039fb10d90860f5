/*
 * Covers the speech bubble in three stages: wrap_bubble_text() cuts a text into lines,
 * bubble_geometry() turns the lines, the font metrics and the pet's position into a box and a
 * window rectangle, and ComfortBubble puts them on the screen. The first two are checked by their
 * return values. The window tests look at the mask, the input region and clicks, at fixed points
 * inside a one-line bubble, whose box is 140 x 48 with its centre at (70, 24).
 */
#include "ui/comfort_bubble.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QTest>
#include <QWindow>
#include <string>
#include <vector>

#include "util/utf8.h"

namespace vexling {
namespace {

// Appends whole pieces, so a multi-byte character stays intact; a count of zero gives an empty
// string.
std::string repeat(std::string_view piece, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += piece;
  return text;
}

// Counts characters rather than bytes: a line of 19 "难" is 57 bytes of UTF-8 but has length 19.
std::vector<std::size_t> line_lengths(const std::vector<std::string>& lines) {
  std::vector<std::size_t> lengths;
  for (const std::string& line : lines) lengths.push_back(utf8::length(line));
  return lengths;
}

// A line holds 20 characters, but a wide one may not take the twentieth place. So 45 wide
// characters split into 19 + 19 + 7 and 45 narrow ones into 20 + 20 + 5, while a "b" still fits
// after 19 wide ones. Empty text gives one empty line, and a trailing newline adds another.
TEST(WrapBubbleText, CountsCharactersAndBreaksWideOnesAtNineteen) {
  struct Case {
    std::string text;
    std::vector<std::size_t> lengths;
  };
  const std::vector<Case> cases = {
      {repeat("难", 45), {19, 19, 7}},
      {repeat("a", 45), {20, 20, 5}},
      {repeat("a", 19) + "难", {19, 1}},  // a wide character is never the 20th
      {repeat("a", 19) + "b", {20}},
      {repeat("难", 19) + "b", {20}},
      {repeat("🧊", 21), {19, 2}},  // an emoji is one character
      {"一", {1}},
      {"", {0}},
      {"前\n", {1, 0}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(line_lengths(wrap_bubble_text(c.text)), c.lengths) << c.text;
}

// A cut that would fall inside a number moves back to before it, and takes along a joining
// character in front.
TEST(WrapBubbleText, APhoneNumberMovesWholeToTheNextLine) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  // The first text has 21 characters, so the number and its "：" leave the 8 before them. 16 wide
  // characters and 5 digits are 21 as well, whereas 15 and 5 are exactly 20 and stay together. In
  // the last case "：" and 20 digits need 21 places, more than a whole line, so the plain cut after
  // 20 applies: 10 + 1 + 9, then 11.
  const std::vector<Case> cases = {
      // Cut after "999" by characters alone; the "：" goes with the number.
      {"拨打24小时热线：400-161-9995", {"拨打24小时热线", "：400-161-9995"}},
      {repeat("难", 16) + "12356", {repeat("难", 16), "12356"}},
      {repeat("难", 15) + "12356", {repeat("难", 15) + "12356"}},  // it fits: unchanged
      {"你很重要，请别放弃！\n心理援助热线：12356",
       {"你很重要，请别放弃！", "心理援助热线：12356"}},
      // Joining characters without a number after them are ordinary characters.
      {repeat("难", 18) + "：：难", {repeat("难", 18) + "：", "：难"}},
      // Longer than any line: cut as before.
      {repeat("1", 25), {repeat("1", 20), repeat("1", 5)}},
      {repeat("难", 10) + "：" + repeat("1", 20),
       {repeat("难", 10) + "：" + repeat("1", 9), repeat("1", 11)}},
  };
  for (const Case& c : cases) EXPECT_EQ(wrap_bubble_text(c.text), c.lines) << c.text;
}

TEST(WrapBubbleText, EmptyParagraphsBecomeEmptyLinesAndBadBytesAreCharacters) {
  EXPECT_EQ(wrap_bubble_text("加油\n\n明天会更好"),
            (std::vector<std::string>{"加油", "", "明天会更好"}));
  // 21 bad bytes split into 19 and 2, so each counts as one wide character. The line must come
  // back as valid UTF-8, which means the raw bytes are not passed through.
  const std::vector<std::string> bad = wrap_bubble_text(repeat("\xff", 21));
  EXPECT_EQ(line_lengths(bad), (std::vector<std::size_t>{19, 2}));
  EXPECT_TRUE(utf8::is_valid(bad[0]));
}

TEST(BubbleGeometry, BoxFromWidestLineWithFloorAndWindowAbovePet) {
  const QFontMetrics metrics(bubble_font());
  const QRect screen(0, 0, 1920, 1080);

  const BubbleGeometry one = bubble_geometry({"一"}, metrics, QPoint(880, 480), screen);
  EXPECT_EQ(one.box_width, 140);
  EXPECT_EQ(one.box_height, 48);
  // The window starts half a box plus 10 left of the pet's point and half a box plus 70 above it,
  // here (800, 386). It is 30 wider and 20 higher than the box.
  EXPECT_EQ(one.window, QRect(880 - 70 - 10, 480 - 24 - 70, 170, 68));

  const std::vector<std::string> lines = wrap_bubble_text(repeat("难", 45));
  // The lines have 19, 19 and 7 wide characters, so the first is as wide as any.
  const int widest = metrics.horizontalAdvance(QString::fromStdString(lines[0]));
  const BubbleGeometry three = bubble_geometry(lines, metrics, QPoint(881, 481), screen);
  EXPECT_EQ(three.box_width, widest + 46);
  EXPECT_GT(three.box_width, 140);
  // Both heights fit 28 plus 20 per line: 48 for one line, 88 for three.
  EXPECT_EQ(three.box_height, 88);
  EXPECT_EQ(three.window,
            QRect(881 - three.box_width / 2 - 10, 481 - 44 - 70, three.box_width + 30, 108));
}

TEST(BubbleGeometry, MovedInsideTheScreenOnlyWhenItWouldStickOut) {
  const QFontMetrics metrics(bubble_font());
  // The bottom edge lies at 30 + 738 = 768.
  const QRect screen(0, 30, 1024, 738);  // a panel above
  struct Case {
    QPoint pet;
    QPoint top_left;
  };
  // Unmoved, the 170 x 68 window sits at the pet's point minus (80, 94). Pet (20, 60) would give
  // (-60, -34), which becomes (0, 30). Pet (1010, 300) would give x 930 and a right edge at 1100,
  // so x becomes 854. Pet (500, 820) would give y 726 and a bottom at 794, so y becomes 700.
  for (const Case& c : {Case{{500, 400}, {420, 306}},  // inside: unchanged
                        Case{{20, 60}, {0, 30}},       // top-left corner
                        Case{{1010, 300}, {1024 - 170, 206}}, Case{{500, 820}, {420, 768 - 68}}}) {
    SCOPED_TRACE(::testing::Message() << "pet at " << c.pet.x() << "," << c.pet.y());
    const BubbleGeometry g = bubble_geometry({"一"}, metrics, c.pet, screen);
    EXPECT_EQ(g.window.topLeft(), c.top_left);
    EXPECT_EQ(g.window.size(), QSize(170, 68));
  }
}

TEST(ComfortBubbleWindow, WithoutTranslucencyTheMaskCoversOnlyTheBubble) {
  const QFontMetrics metrics(bubble_font());
  const std::vector<std::string> lines = {"一"};
  // Where the window lands does not matter here, as the points below are in its own coordinates.
  const BubbleGeometry g = bubble_geometry(lines, metrics, QPoint(400, 300), QRect());
  ComfortBubble bubble(nullptr, lines, g, false);
  const QRegion mask = bubble.mask();
  EXPECT_TRUE(mask.contains(QPoint(70, 24)));          // box centre
  EXPECT_TRUE(mask.contains(QPoint(2 + 80, 48 + 8)));  // inside the tail
  EXPECT_FALSE(mask.contains(QPoint(0, 0)));           // outside the rounded corner
  EXPECT_FALSE(mask.contains(QPoint(160, 60)));        // the margin right and below
  EXPECT_FALSE(mask.contains(QPoint(20, 55)));

  ComfortBubble translucent(nullptr, lines, g, true);
  // An empty region from mask() means that no mask is set.
  EXPECT_TRUE(translucent.mask().isEmpty());
  EXPECT_TRUE(translucent.testAttribute(Qt::WA_TranslucentBackground));
  EXPECT_TRUE(translucent.windowFlags() & Qt::WindowTransparentForInput);
}

TEST(ComfortBubbleWindow, OnlyAClickableBubbleMeetsThePointerAndOnlyOnItsShape) {
  const QFontMetrics metrics(bubble_font());
  const std::vector<std::string> lines = {"一"};
  const BubbleGeometry g = bubble_geometry(lines, metrics, QPoint(400, 300), QRect());
  // The rules for clicks must hold with and without a translucent background.
  for (const bool translucent : {false, true}) {
    // What each bubble told the window system, at construction and at its first paint.
    std::vector<QRegion> told;
    // Holds a reference to told, which is declared before the bubbles and so outlives them.
    const auto record = [&](QWindow&, const QRegion& region) { told.push_back(region); };

    // What it tells when shown, and again once painted (then mapped).
    const auto show = [&](ComfortBubble& bubble) {
      told.clear();
      bubble.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&bubble));
      // Painting twice shows that later paints add no further report: told must stay at two
      // entries.
      bubble.repaint();
      bubble.repaint();
      ASSERT_EQ(told.size(), 2u);
      EXPECT_EQ(told[0], bubble.input_region());
      EXPECT_EQ(told[1], bubble.input_region());
    };

    ComfortBubble plain(nullptr, lines, g, translucent, false, record);
    EXPECT_TRUE(plain.windowFlags() & Qt::WindowTransparentForInput);
    EXPECT_TRUE(plain.input_region().isEmpty());
    show(plain);
    // Shared by both bubbles, so it must still be 0 when the clickable one is tested.
    int clicks = 0;
    QObject::connect(&plain, &ComfortBubble::clicked, [&] { ++clicks; });
    // QTest hands the event straight to the widget, past the window flags, so the bubble itself
    // has to ignore it.
    QTest::mouseClick(&plain, Qt::LeftButton, {}, QPoint(70, 24));
    EXPECT_EQ(clicks, 0);

    ComfortBubble crisis(nullptr, lines, g, translucent, true, record);
    EXPECT_FALSE(crisis.windowFlags() & Qt::WindowTransparentForInput);
    const QRegion input = crisis.input_region();
    EXPECT_TRUE(input.contains(QPoint(70, 24)));          // box centre
    EXPECT_TRUE(input.contains(QPoint(2 + 80, 48 + 8)));  // inside the tail
    EXPECT_FALSE(input.contains(QPoint(0, 0)));           // outside the rounded corner
    EXPECT_FALSE(input.contains(QPoint(160, 60)));        // the margin right and below
    show(crisis);
    QObject::connect(&crisis, &ComfortBubble::clicked, [&] { ++clicks; });
    // Same point as the left click below, so the button alone makes the difference.
    QTest::mouseClick(&crisis, Qt::RightButton, {}, QPoint(70, 24));
    EXPECT_EQ(clicks, 0);
    QTest::mouseClick(&crisis, Qt::LeftButton, {}, QPoint(70, 24));
    EXPECT_EQ(clicks, 1);
  }
}

}  // namespace
}  // namespace vexling
