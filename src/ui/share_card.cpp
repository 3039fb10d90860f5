/*
 * Draws a share card as an RGBA image. render_share_card() copies a face that is painted once,
 * asks card_layout() for the positions that depend on the pet's size, and lays the parts over each
 * other from the nickname down to the footer, so later parts cover earlier ones. Shapes and text
 * end in ink(), the pet picture in paste(). Both write the card's bytes directly and treat alpha
 * like a colour channel, so a translucent colour leaves translucent pixels in the card instead of
 * being composited.
 */
#include "ui/share_card.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <stdexcept>

#include "config.h"
#include "ui/card_picture.h"
#include "util/utf8.h"

namespace vexling {
namespace {

constexpr int CENTER_X = CARD_WIDTH / 2;
constexpr int CENTER_Y = 180;
// Leaves 30 px free on either side of a centred picture; the text width below leaves 40 px.
constexpr int MAX_PICTURE_WIDTH = CARD_WIDTH - 60;
constexpr int TEXT_WIDTH = CARD_WIDTH - 80;
constexpr int TEXT_LINES = 4;

struct Rgba {
  int r, g, b, a;
};

QString qs(const std::string& text) { return QString::fromStdString(utf8::sanitize(text)); }

// PIL-style box: both corners inclusive.
QRectF box(int x0, int y0, int x1, int y1) { return QRectF(x0, y0, x1 - x0 + 1, y1 - y0 + 1); }

QPainterPath rounded(const QRectF& r, qreal radius) {
  QPainterPath path;
  path.addRoundedRect(r, radius, radius);
  return path;
}

QPainterPath ellipse(const QRectF& r) {
  QPainterPath path;
  path.addEllipse(r);
  return path;
}

// Paints into a coverage mask over area and blends colour into the card by that coverage on
// all four channels: covered pixels take the colour exactly, alpha included (no compositing),
// partly covered ones lie between the card's value and the colour.
void ink(QImage& card, QRect area, Rgba colour, bool antialiased,
         const std::function<void(QPainter&)>& draw) {
  // Clipping to the card keeps the row and column arithmetic below inside the image, and a shape
  // wholly outside ends here.
  area &= card.rect();
  if (area.isEmpty()) return;
  // The toolkit's fastest raster format; the coverage is its alpha.
  QImage mask(area.size(), QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined bytes, which would count as coverage.
  mask.fill(Qt::transparent);
  {
    // The inner scope ends the painter before the mask's bytes are read.
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing, antialiased);
    p.setRenderHint(QPainter::TextAntialiasing, antialiased);
    // Lets draw() work in card coordinates although the mask begins at the corner of area.
    p.translate(-area.topLeft());
    draw(p);
  }
  const uchar rgba[4] = {uchar(colour.r), uchar(colour.g), uchar(colour.b), uchar(colour.a)};
  for (int y = 0; y < area.height(); ++y) {
    const auto* coverage = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
    // Four bytes per pixel in the order R, G, B, A: the card must be Format_RGBA8888.
    uchar* px = card.scanLine(area.top() + y) + std::size_t(area.left()) * 4;
    for (int x = 0; x < area.width(); ++x, px += 4) {
      const int m = qAlpha(coverage[x]);
      if (m == 0) continue;
      if (m == 255) {
        std::copy(std::begin(rgba), std::end(rgba), px);
        continue;
      }
      // Adding 127 rounds to the nearest value. Colour 200 over 100 at coverage 128 gives (25600 +
      // 12700 + 127) / 255 = 150. The shortcuts for 0 and 255 give the same result as this
      // formula.
      for (int c = 0; c < 4; ++c) px[c] = uchar((rgba[c] * m + px[c] * (255 - m) + 127) / 255);
    }
  }
}

// Shapes are not anti-aliased: a pixel is covered when its centre lies in the path.
void fill_exact(QImage& card, const QPainterPath& path, Rgba colour) {
  // toAlignedRect() rounds outwards, so the mask holds the whole path. Only the alpha of the black
  // fill matters; the colour is applied by ink().
  ink(card, path.boundingRect().toAlignedRect(), colour, false,
      [&](QPainter& p) { p.fillPath(path, Qt::black); });
}

// The part of outer that inner leaves: an outline as wide as the inset between them.
QPainterPath ring(const QPainterPath& outer, const QPainterPath& inner) {
  // Under the odd-even rule the area inside both paths counts twice and stays empty. This needs
  // inner to lie within outer; a part sticking out would be painted.
  QPainterPath path = outer;
  path.addPath(inner);
  path.setFillRule(Qt::OddEvenFill);  // cheaper than a boolean subtraction
  return path;
}

// One pixel high with both ends included, so 40 to 440 covers 401 pixels.
void line(QImage& card, int x0, int x1, int y, Rgba colour) {
  QPainterPath path;
  path.addRect(box(x0, y, x1, y));
  fill_exact(card, path, colour);
}

enum class Anchor { Centred, Left, Right };

// Centred: horizontal centre at x, halfway between ascender and descender lines at y.
// Left / right: that edge at x, the ascender line at y.
void text(QImage& card, const std::string& utf8_text, const QFont& font, int x, int y,
          Anchor anchor, Rgba colour) {
  const QString s = qs(utf8_text);
  const QFontMetricsF metrics(font);
  const qreal width = metrics.horizontalAdvance(s);
  qreal left = x;
  qreal baseline = y + metrics.ascent();
  if (anchor == Anchor::Centred) {
    left = x - width / 2;
    // With ascent 18, descent 6 and y 28 the baseline is 34, so the text spans 16 to 40 and its
    // middle is 28.
    baseline = y + (metrics.ascent() - metrics.descent()) / 2;
  } else if (anchor == Anchor::Right) {
    left = x - width;
  }
  const QPointF origin(left, baseline);
  // The bounding box is relative to the baseline origin, hence the shift. The extra 2 px hold soft
  // glyph edges that reach past it.
  const QRect area =
      metrics.boundingRect(s).translated(origin).toAlignedRect().adjusted(-2, -2, 2, 2);
  ink(card, area, colour, true, [&](QPainter& p) {
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(origin, s);
  });
}

// Blends the picture into the card with its own alpha as the mask, on all four channels.
void paste(QImage& card, const QImage& picture, QPoint at) {
  const QRect area = QRect(at, picture.size()) & card.rect();
  for (int y = area.top(); y <= area.bottom(); ++y) {
    // Subtracting at skips the rows and columns of the picture that fall above or left of the
    // card. The picture needs four bytes per pixel with alpha last.
    const uchar* src = picture.constScanLine(y - at.y()) + std::size_t(area.left() - at.x()) * 4;
    uchar* dst = card.scanLine(y) + std::size_t(area.left()) * 4;
    for (int x = area.left(); x <= area.right(); ++x, src += 4, dst += 4) {
      const int a = src[3];
      for (int c = 0; c < 4; ++c) dst[c] = uchar((src[c] * a + dst[c] * (255 - a) + 127) / 255);
    }
  }
}

// The rounded face with its outline and three inner frames, the same on every card: drawn
// once, copied for each card.
const QImage& card_face() {
  static const QImage face = [] {
    QImage card(CARD_WIDTH, CARD_HEIGHT, QImage::Format_RGBA8888);
    card.fill(Qt::transparent);
    fill_exact(card, rounded(box(0, 0, 479, 639), 20), {200, 185, 160, 255});
    // Inset by 3 px on the darker shape before it, which leaves a 3 px border.
    fill_exact(card, rounded(box(3, 3, 476, 636), 17), {255, 253, 240, 255});
    // Three one-pixel frames at insets 6, 9 and 12, with radii 18, 16 and 14 and alpha 100, 75 and
    // 50.
    for (int i = 0; i < 3; ++i) {
      const int inset = 6 + 3 * i;
      const qreal radius = 18 - 2 * i;
      const QRectF outer = box(inset, inset, 479 - inset, 639 - inset);
      fill_exact(card,
                 ring(rounded(outer, radius), rounded(outer.adjusted(1, 1, -1, -1), radius - 1)),
                 {220, 205, 175, 100 - 25 * i});
    }
    return card;
  }();
  return face;
}

std::string footer_date(const Date& d) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d.%02d.%02d", d.year, d.month, d.day);
  return buf;
}

}  // namespace

// Skips leading '#' signs and reads the next six digits, ignoring what follows: "#FF8040CC" gives
// 255, 128, 64.
std::array<int, 3> _hex_to_rgb(std::string_view hex_color) {
  const std::size_t start = hex_color.find_first_not_of('#');
  const std::string_view digits =
      start == std::string_view::npos ? std::string_view() : hex_color.substr(start);
  // Checked first because std::stoi would accept a sign or a space, and would take "1G" as 1.
  if (digits.size() < 6 || !std::all_of(digits.begin(), digits.begin() + 6, [](char c) {
        return std::isxdigit(static_cast<unsigned char>(c)) != 0;
      })) {
    throw std::invalid_argument("malformed colour: " + std::string(hex_color));
  }
  std::array<int, 3> rgb{};
  for (int i = 0; i < 3; ++i) rgb[i] = std::stoi(std::string(digits.substr(2 * i, 2)), nullptr, 16);
  return rgb;
}

CardLayout card_layout(int level, std::optional<QSize> picture_size) {
  const int pet_size = grudge_level(level).size * 2;
  CardLayout layout;
  if (picture_size && !picture_size->isEmpty()) {
    const int ow = picture_size->width();
    const int oh = picture_size->height();
    // 40 px more than the pet size, about the extent of the ring drawn around the plain disc when
    // there is no picture. For pet size 120, a 400 x 320 picture becomes 200 x 160.
    int h = pet_size + 40;
    double ratio = double(h) / oh;
    int w = int(ow * ratio);
    // Too wide at that height, so the width sets the scale. With a limit of 420, a 1680 x 320
    // picture is reduced to 420 x 80.
    if (w > MAX_PICTURE_WIDTH) {
      ratio = double(MAX_PICTURE_WIDTH) / ow;
      w = MAX_PICTURE_WIDTH;
      h = int(oh * ratio);
    }
    // Truncation can bring a very narrow or very flat picture down to 0.
    w = std::max(w, 1);
    h = std::max(h, 1);
    layout.picture = QRect(CENTER_X - w / 2, CENTER_Y - h / 2, w, h);
    layout.half_w = w / 2;
    layout.half_h = h / 2;
  } else {
    // layout.picture stays unset, which tells render_share_card() to draw the disc.
    layout.half_w = layout.half_h = pet_size / 2;
  }
  layout.badge = QPoint(CENTER_X + layout.half_w - 5, CENTER_Y - layout.half_h - 5);
  // The offsets count from the pet's lower edge: with half_h 80 the label is at 285, the streak at
  // 312 and the divider at 335.
  layout.label_y = CENTER_Y + layout.half_h + 25;
  layout.streak_y = CENTER_Y + layout.half_h + 52;
  layout.divider_y = CENTER_Y + layout.half_h + 75;
  return layout;
}

std::vector<std::string> _wrap_text(const std::string& text, const QFont& font, int max_width) {
  const QFontMetricsF metrics(font);
  std::vector<std::string> lines;
  std::string current;
  // Goes by code point, so a multi-byte character is not cut, but a line may break inside a word.
  for (const char32_t c : utf8::decode(text)) {
    std::string candidate = current;
    utf8::append(candidate, c);
    if (metrics.horizontalAdvance(QString::fromStdString(candidate)) > max_width) {
      // A single character wider than the limit meets an empty line and gets a line of its own, so
      // no empty line is added.
      if (!current.empty()) lines.push_back(current);
      current.clear();
      utf8::append(current, c);
    } else {
      current = std::move(candidate);
    }
  }
  if (!current.empty()) lines.push_back(current);
  return lines;
}

std::string card_nickname(const std::string& username) {
  if (utf8::length(username) <= 12) return utf8::sanitize(username);
  // Eleven characters and the ellipsis make twelve, the longest name shown whole.
  return utf8::substr(username, 0, 11) + "…";
}

QImage render_share_card(const ShareCardContent& content, const CardFonts& fonts) {
  const GrudgeLevel& row = grudge_level(content.level);
  const auto [r, g, b] = _hex_to_rgb(row.color);

  // QImage shares its data until it is written, so the first stroke detaches this copy and the
  // cached face stays as it was.
  QImage card = card_face();
  CardPicture& picture = card_picture();
  const CardLayout layout = card_layout(content.level, picture.load(content.picture));

  if (!content.username.empty()) {
    text(card, card_nickname(content.username), fonts.medium, CENTER_X, 28, Anchor::Centred,
         {120, 100, 80, 220});
  }

  if (layout.picture) {
    const QRect at = *layout.picture;
    paste(card, picture.scaled(at.size()), at.topLeft());
  } else {
    const int half = layout.half_w;
    const QRectF glow =
        box(CENTER_X - half - 20, CENTER_Y - half - 20, CENTER_X + half + 20, CENTER_Y + half + 20);
    fill_exact(card, ring(ellipse(glow), ellipse(glow.adjusted(6, 6, -6, -6))), {r, g, b, 40});
    fill_exact(card,
               ellipse(box(CENTER_X - half, CENTER_Y - half, CENTER_X + half, CENTER_Y + half)),
               {r, g, b, 255});
  }

  const QPoint badge = layout.badge;
  const QRectF disc = box(badge.x() - 24, badge.y() - 24, badge.x() + 24, badge.y() + 24);
  // White first, then red inset by 2 px, which leaves a white rim. Drawn after the pet because the
  // badge overlaps its upper right corner.
  fill_exact(card, ellipse(disc), {255, 255, 255, 255});
  fill_exact(card, ellipse(disc.adjusted(2, 2, -2, -2)), {255, 107, 107, 255});

  text(card, std::to_string(content.level), fonts.badge, badge.x(), badge.y() - 2, Anchor::Centred,
       {255, 255, 255, 255});
  text(card, "%", fonts.badge_label, badge.x(), badge.y() + 14, Anchor::Centred,
       {255, 255, 255, 200});
  text(card, content.label, fonts.title, CENTER_X, layout.label_y, Anchor::Centred, {r, g, b, 255});
  // Without a streak the line is left out, but the divider keeps its place.
  if (content.consecutive_days > 0) {
    text(card, "已连续苦逼打工 " + std::to_string(content.consecutive_days) + " 天", fonts.streak,
         CENTER_X, layout.streak_y, Anchor::Centred, {255, 180, 100, 230});
  }

  line(card, 40, 440, layout.divider_y, {180, 160, 140, 150});

  if (!content.text.empty()) {
    const auto lines = _wrap_text(content.text, fonts.large, TEXT_WIDTH);
    // Lines after the fourth are not drawn.
    for (int i = 0; i < std::min<int>(TEXT_LINES, int(lines.size())); ++i) {
      text(card, lines[std::size_t(i)], fonts.large, CENTER_X, layout.text_line_y(i),
           Anchor::Centred, {60, 50, 40, 240});
    }
  }

  line(card, 40, 440, 575, {180, 160, 140, 100});

  const Rgba footer{140, 120, 100, 180};
  text(card, footer_date(content.date), fonts.small, 30, 585, Anchor::Left, footer);
  // The footer entries have fixed places, so leaving one out does not move the others.
  if (content.mood_summary && content.mood_summary->count > 0) {
    text(card, "今日吐槽 " + std::to_string(content.mood_summary->count) + " 次", fonts.small, 450,
         585, Anchor::Right, footer);
  }
  if (content.reset_count > 0) {
    text(card, "今日强制降温 " + std::to_string(content.reset_count) + " 次", fonts.small, 30, 600,
         Anchor::Left, {60, 100, 160, 180});
  }
  if (content.final_grudge > 0) {
    text(card, "当日最终怨气值 " + std::to_string(content.final_grudge) + "%", fonts.small, 450,
         600, Anchor::Right, {180, 80, 80, 180});
  }
  text(card, "Vexling", fonts.small, CENTER_X, 618, Anchor::Centred, {160, 140, 120, 150});
  return card;
}

}  // namespace vexling
