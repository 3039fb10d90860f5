#include "ui/comfort_bubble.h"

#include <QBitmap>
#include <QColor>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <utility>

#include "config.h"
#include "ui/styles.h"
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
      std::string line;
      std::size_t count = 0;
      for (std::size_t pos = 0; pos < paragraph.size();) {
        const char32_t cp = utf8::next(paragraph, pos);
        if (count >= (cp > 127 ? 19u : 20u)) {
          lines.push_back(std::exchange(line, {}));
          count = 0;
        }
        utf8::append(line, cp);
        ++count;
      }
      lines.push_back(std::move(line));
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
  QRect window(pet_center.x() - box_width / 2 - 10, pet_center.y() - box_height / 2 - 70,
               box_width + 30, box_height + 20);
  if (!available.isEmpty() && !available.contains(window)) {
    // Right/bottom first so that a bubble larger than the screen keeps its top left visible.
    window.moveRight(std::min(window.right(), available.right()));
    window.moveBottom(std::min(window.bottom(), available.bottom()));
    window.moveLeft(std::max(window.left(), available.left()));
    window.moveTop(std::max(window.top(), available.top()));
  }
  return {box_width, box_height, window};
}

ComfortBubble::ComfortBubble(QWidget* owner, std::vector<std::string> lines,
                             const BubbleGeometry& geometry, bool translucent)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                         Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus),
      _lines(std::move(lines)),
      _box_width(geometry.box_width),
      _box_height(geometry.box_height),
      _translucent(translucent) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_TranslucentBackground, translucent);
  setGeometry(geometry.window);
  if (!translucent) {
    QImage shape(size(), QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    QPainter painter(&shape);
    paint_bubble(painter);
    painter.end();
    setMask(QBitmap::fromImage(shape.createAlphaMask(Qt::ThresholdAlphaDither)));
  }
}

void ComfortBubble::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!_translucent) painter.fillRect(rect(), key_color());
  paint_bubble(painter);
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
