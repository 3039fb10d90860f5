#pragma once
// The region-selection overlay: a borderless, always-on-top window over the whole virtual
// screen that shows a frozen picture of it under a 30 % black veil, with a crosshair pointer
// and the dragged rectangle in white. Pointer positions are reported in overlay coordinates
// (screen position minus the virtual screen's origin). It deletes itself when closed.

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

  RegionOverlay(QWidget* owner, QImage frozen, const QRect& virtual_screen, Handlers handlers);

  // The white selection rectangle, replacing any earlier one; none removes it.
  void set_selection(std::optional<QRect> selection);
  std::optional<QRect> selection() const { return _selection; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QPoint overlay_pos(const QMouseEvent* event) const;

  QImage _frozen;
  QPoint _origin;
  Handlers _handlers;
  std::optional<QRect> _selection;
};

}  // namespace vexling
