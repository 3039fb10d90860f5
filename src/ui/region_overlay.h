#pragma once
// The region-selection overlay: a borderless, always-on-top window over the whole virtual
// screen that shows a frozen picture of it under a 30 % black veil, with a crosshair pointer
// and the dragged rectangle in white. Everything here is in physical pixels, one picture
// pixel per screen pixel whatever the display scaling: the window is placed so that it covers
// the virtual screen's physical rectangle, and pointer positions are reported in overlay
// coordinates (physical pixels from the virtual screen's top-left corner). It deletes itself
// when closed.

#include <QImage>
#include <QRect>
#include <QWidget>
#include <functional>
#include <optional>

namespace vexling {

class RegionOverlay final : public QWidget {
 public:
  struct Handlers {
    std::function<void(QPoint)> press;    // left button went down
    std::function<void(QPoint)> drag;     // pointer moved with the left button held
    std::function<void(QPoint)> release;  // left button came up
    std::function<void()> escape;
  };

  // virtual_screen is in physical pixels; frozen is its picture, one pixel per screen pixel.
  RegionOverlay(QWidget* owner, QImage frozen, const QRect& virtual_screen, Handlers handlers);

  // The white selection rectangle in overlay coordinates, replacing any earlier one; none
  // removes it.
  void set_selection(std::optional<QRect> selection);
  std::optional<QRect> selection() const { return _selection; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // Pointer events are taken from the overlay's window, where their positions are still
  // exact: the widget layer rounds them to whole logical pixels, and at a device pixel ratio
  // of 1.5 a logical pixel is one and a half screen pixels.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  qreal device_pixel_ratio() const;

  QImage _frozen;
  Handlers _handlers;
  std::optional<QRect> _selection;
};

}  // namespace vexling
