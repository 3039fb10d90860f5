#include "ui/comfort_bubble.h"

#include <QBitmap>
#include <QColor>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QShowEvent>
#include <algorithm>
#include <utility>

#include "config.h"
#include "ui/screen_fit.h"
#include "ui/styles.h"
#include "util/phone_number.h"
#include "util/utf8.h"

namespace vexling {
namespace {

constexpr int PAD_X = 18;
constexpr int PAD_Y = 14;
constexpr int LINE_HEIGHT = 20;
constexpr int MIN_BOX_WIDTH = 140;
constexpr int RADIUS = 12;
constexpr FontSpec BUBBLE_FONT{"Microsoft YaHei UI", 11};
const QColor BOX_FILL(0xFF, 0xFF, 0xFF);
const QColor BOX_EDGE(0xE0, 0xE0, 0xE0);

QColor key_color() { return QColor(QString::fromUtf8(TRANSPARENT_COLOR.data(), 7)); }

// The most characters a line holds before cp: a character above U+007F is never the 20th.
std::size_t line_room(char32_t cp) { return cp > 127 ? 19 : 20; }

// Characters that tie a phone number to the text before it ("热线：400-161-9995").
bool is_number_joiner(char32_t cp) { return cp == U'：' || cp == U':'; }

// The end of the unit that starts at begin: joining characters with the run of digits and
// hyphens after them, or else the one character.
std::size_t unit_end(std::u32string_view text, std::size_t begin) {
  std::size_t end = begin;
  while (end < text.size() && is_number_joiner(text[end])) ++end;
  if (end == text.size() || text[end] < U'0' || text[end] > U'9') return begin + 1;
  while (end < text.size() && is_number_char(text[end])) ++end;
  return end;
}

// True when every character of unit stays within its room from a line holding count.
bool fits(std::u32string_view unit, std::size_t count) {
  for (std::size_t i = 0; i < unit.size(); ++i) {
    if (count + i >= line_room(unit[i])) return false;
  }
  return true;
}

void wrap_paragraph(std::u32string_view paragraph, std::vector<std::string>& lines) {
  std::string line;
  std::size_t count = 0;
  const auto close_line = [&] {
    lines.push_back(std::exchange(line, {}));
    count = 0;
  };
  for (std::size_t begin = 0; begin < paragraph.size();) {
    const std::size_t end = unit_end(paragraph, begin);
    const std::u32string_view unit = paragraph.substr(begin, end - begin);
    begin = end;
    if (!fits(unit, count) && fits(unit, 0)) close_line();
    // A unit that fits no line at all goes character by character.
    for (const char32_t cp : unit) {
      if (count >= line_room(cp)) close_line();
      utf8::append(line, cp);
      ++count;
    }
  }
  lines.push_back(std::move(line));
}

}  // namespace

std::vector<std::string> wrap_bubble_text(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('\n', start);
    const std::string_view paragraph =
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (paragraph.empty()) {
      lines.emplace_back();
    } else {
      wrap_paragraph(utf8::decode(paragraph), lines);
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return lines;
}

QFont bubble_font() { return to_qfont(BUBBLE_FONT); }

BubbleGeometry bubble_geometry(const std::vector<std::string>& lines, const QFontMetrics& metrics,
                               QPoint pet_center, const QRect& available) {
  int widest = 0;
  for (const std::string& line : lines) {
    widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(line)));
  }
  const int box_width = std::max(widest + 2 * PAD_X + 10, MIN_BOX_WIDTH);
  const int box_height = int(lines.size()) * LINE_HEIGHT + 2 * PAD_Y;
  const QRect window(pet_center.x() - box_width / 2 - 10, pet_center.y() - box_height / 2 - 70,
                     box_width + 30, box_height + 20);
  return {box_width, box_height, fit_into(window, available)};
}

ComfortBubble::ComfortBubble(QWidget* owner, std::vector<std::string> lines,
                             const BubbleGeometry& geometry, bool translucent, bool clickable,
                             InputRegionSetter set_input)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                         Qt::WindowDoesNotAcceptFocus |
                         (clickable ? Qt::WindowFlags() : Qt::WindowTransparentForInput)),
      _lines(std::move(lines)),
      _box_width(geometry.box_width),
      _box_height(geometry.box_height),
      _translucent(translucent),
      _clickable(clickable),
      _set_input(std::move(set_input)) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_TranslucentBackground, translucent);
  // The text as the window's name, for screen readers and window lists.
  QStringList text;
  for (const std::string& line : _lines) text << QString::fromStdString(line);
  setWindowTitle(text.join(' '));
  setGeometry(geometry.window);
  if (clickable) setCursor(Qt::PointingHandCursor);
  if (!translucent) setMask(drawn_region());
}

QRegion ComfortBubble::drawn_region() const {
  QImage shape(size(), QImage::Format_ARGB32_Premultiplied);
  shape.fill(Qt::transparent);
  QPainter painter(&shape);
  paint_bubble(painter);
  painter.end();
  return QRegion(QBitmap::fromImage(shape.createAlphaMask(Qt::ThresholdAlphaDither)));
}

QRegion ComfortBubble::input_region() const { return _clickable ? drawn_region() : QRegion(); }

void ComfortBubble::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (_set_input) _set_input(*windowHandle(), input_region());
}

void ComfortBubble::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!_translucent) painter.fillRect(rect(), key_color());
  paint_bubble(painter);
  if (!_painted && _set_input) {
    // Once mapped, again: a window manager that frames the bubble copies its input region
    // to the frame only when told of a change after it took the window over.
    _painted = true;
    _set_input(*windowHandle(), input_region());
  }
}

void ComfortBubble::mousePressEvent(QMouseEvent* event) {
  if (_clickable && event->button() == Qt::LeftButton) emit clicked();
  QWidget::mousePressEvent(event);
}

void ComfortBubble::paint_bubble(QPainter& painter) const {
  const int w = _box_width;
  const int h = _box_height;
  const int d = 2 * RADIUS;
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);

  // Corner circles with a grey edge; the two white bands then leave only their outer arcs.
  painter.setPen(QPen(BOX_EDGE, 1));
  painter.setBrush(BOX_FILL);
  for (const QPoint corner :
       {QPoint(0, 0), QPoint(w - d, 0), QPoint(0, h - d), QPoint(w - d, h - d)}) {
    painter.drawEllipse(QRectF(corner.x() + 0.5, corner.y() + 0.5, d - 1, d - 1));
  }
  painter.fillRect(QRect(RADIUS, 0, w - d, h), BOX_FILL);
  painter.fillRect(QRect(0, RADIUS, w, h - d), BOX_FILL);

  const int c = w / 2 + 10;
  const QPolygon tail({QPoint(c - 8, h - 2), QPoint(c + 4, h + 14), QPoint(c + 12, h - 2)});
  painter.drawPolygon(tail);

  painter.setPen(Qt::black);
  painter.setFont(bubble_font());
  for (std::size_t i = 0; i < _lines.size(); ++i) {
    const QRect band(0, PAD_Y + int(i) * LINE_HEIGHT, w, LINE_HEIGHT);
    painter.drawText(band, Qt::AlignCenter, QString::fromStdString(_lines[i]));
  }
}

}  // namespace vexling
