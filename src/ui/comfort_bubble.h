#pragma once
// The comfort bubble: a white rounded box with a tail, in a borderless always-on-top window
// of its own above the pet, placed once, when it is shown. The pointer passes through it to
// whatever lies beneath, except for a clickable bubble (the crisis answer), which takes clicks
// on its box and tail.

#include <QFont>
#include <QFontMetrics>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QWidget>
#include <functional>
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
  // Tells the window system where the window meets the pointer (the platform's input
  // region); none where the toolkit's own handling is all there is.
  using InputRegionSetter = std::function<void(QWindow&, const QRegion&)>;

  // owner: the main window. translucent: drawn with per-pixel alpha; otherwise on
  // TRANSPARENT_COLOR with a window mask around the drawn shapes.
  ComfortBubble(QWidget* owner, std::vector<std::string> lines, const BubbleGeometry& geometry,
                bool translucent, bool clickable = false, InputRegionSetter set_input = {});

  const std::vector<std::string>& lines() const { return _lines; }
  int box_width() const { return _box_width; }
  int box_height() const { return _box_height; }
  bool clickable() const { return _clickable; }
  // Where the bubble meets the pointer: nowhere, or the box and tail when clickable.
  QRegion input_region() const;

 signals:
  // A left click on a clickable bubble.
  void clicked();

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void paint_bubble(QPainter& painter) const;
  QRegion drawn_region() const;

  std::vector<std::string> _lines;
  int _box_width;
  int _box_height;
  bool _translucent;
  bool _clickable;
  InputRegionSetter _set_input;
  bool _painted = false;
};

}  // namespace vexling
