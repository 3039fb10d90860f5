#pragma once
// The comfort bubble: a white rounded box with a tail, in a borderless always-on-top window
// of its own above the pet. It takes no input and is placed once, when it is shown.

#include <QFont>
#include <QFontMetrics>
#include <QPoint>
#include <QRect>
#include <QWidget>
#include <string>
#include <string_view>
#include <vector>

namespace vexling {

// Splits at line breaks (an empty paragraph gives an empty line) and wraps every paragraph
// by characters: a character above U+007F starts a new line once the line holds 19, any
// other character once it holds 20. A phone number (a run of digits and hyphens, with the
// "：" before it) is never cut: it moves whole to the next line when it does not fit, unless
// it fits no line at all.
std::vector<std::string> wrap_bubble_text(std::string_view text);

QFont bubble_font();

struct BubbleGeometry {
  int box_width;
  int box_height;
  QRect window;  // screen coordinates
};

// Box size from the widest line and the line count; the window's top left from the pet's
// centre on the screen, moved inside available (the free area of the pet's screen) only when
// part of it would lie outside.
BubbleGeometry bubble_geometry(const std::vector<std::string>& lines, const QFontMetrics& metrics,
                               QPoint pet_center, const QRect& available);

class ComfortBubble : public QWidget {
  Q_OBJECT

 public:
  // owner: the main window. translucent: drawn with per-pixel alpha; otherwise on
  // TRANSPARENT_COLOR with a window mask around the drawn shapes.
  ComfortBubble(QWidget* owner, std::vector<std::string> lines, const BubbleGeometry& geometry,
                bool translucent);

  const std::vector<std::string>& lines() const { return _lines; }
  int box_width() const { return _box_width; }
  int box_height() const { return _box_height; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void paint_bubble(QPainter& painter) const;

  std::vector<std::string> _lines;
  int _box_width;
  int _box_height;
  bool _translucent;
};

}  // namespace vexling
