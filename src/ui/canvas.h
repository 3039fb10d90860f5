#pragma once
// A drawing canvas with tagged items: items carry tag names, pointer bindings and stacking
// work on tags, and the display list (bottom to top) is kept explicitly so that "move to the
// bottom" and "raise to the top" behave like a classic tagged canvas.

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPointF>
#include <QStringList>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace vexling {

class Canvas : public QGraphicsView {
  Q_OBJECT

 public:
  // Enter and Leave follow the topmost visible item under the pointer; Press and RightPress
  // are button presses on it; Drag is a pointer motion with the left button held. While the
  // left button is held the item under the press stays current.
  enum class Event { Enter, Leave, Press, RightPress, Drag };
  using Handler = std::function<void(QPointF canvas_pos)>;

  Canvas(QWidget* parent, QSize size, const QColor& background);

  // Takes ownership and puts the item on top of the display list.
  template <class Item>
  Item* add(Item* item, const QString& tag) {
    add_item(item, tag);
    return item;
  }
  // Runs once, queued on the event loop, after the canvas has painted for the first time.
  void on_first_paint(std::function<void()> callback) { _on_first_paint = std::move(callback); }

  void add_item(QGraphicsItem* item, const QString& tag);
  // Deletes every item carrying the tag.
  void delete_tag(const QString& tag);

  static QString tag_of(const QGraphicsItem* item);
  std::vector<QGraphicsItem*> with_tag(const QString& tag) const;
  // Bottom to top.
  const std::vector<QGraphicsItem*>& display_list() const { return _display; }

  // Moves the tag's items to the bottom / top of the display list, keeping their order.
  void lower_tag(const QString& tag);
  void raise_tag(const QString& tag);

  // Visible items whose bounding boxes meet the rectangle (canvas coordinates).
  std::vector<QGraphicsItem*> overlapping(const QRectF& area) const;

  // A binding holds for every item with the tag, also for items added later. An item may
  // have bindings of its own besides those of its tag.
  void bind(const QString& tag, Event event, Handler handler);
  void bind_item(const QGraphicsItem* item, Event event, Handler handler);

  // The screen position of the pointer event being handled.
  QPointF event_screen_pos() const { return _event_screen_pos; }

  // The canvas drawn into an ARGB image without its background, device_pixel_ratio image
  // pixels to a canvas pixel.
  QImage render_items(qreal device_pixel_ratio = 1.0) const;

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  bool viewportEvent(QEvent* event) override;

 private:
  QGraphicsItem* topmost_at(QPointF pos) const;
  void set_current(QGraphicsItem* item, QPointF pos);
  void fire(const QGraphicsItem* item, Event event, QPointF pos);
  void restack();

  QGraphicsScene _scene;
  std::vector<QGraphicsItem*> _display;
  std::multimap<std::pair<QString, Event>, Handler> _tag_bindings;
  std::multimap<std::pair<const QGraphicsItem*, Event>, Handler> _item_bindings;
  QGraphicsItem* _current = nullptr;
  bool _button_held = false;
  QPointF _event_screen_pos;
  std::function<void()> _on_first_paint;
};

}  // namespace vexling
