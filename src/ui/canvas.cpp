/*
 * Draws tagged items in a fixed-size view and turns the widget's mouse events into calls of the
 * handlers bound to an item or its tag. The display list is the master order: hit tests walk it
 * from the top down, and each item's Z value repeats its index so that painting agrees. A mouse
 * event finds the topmost item, makes it current and fires its bindings. Code that reorders or
 * shortens the list must call restack() afterwards.
 */
#include "ui/canvas.h"

#include <utility>

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace vexling {
namespace {
constexpr int TAG_KEY = 0;
}

Canvas::Canvas(QWidget* parent, QSize size, const QColor& background)
    : QGraphicsView(parent), _scene(0, 0, size.width(), size.height()) {
  setScene(&_scene);
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::NoFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // With no frame, no scroll bars and the scene anchored top-left, a canvas coordinate equals a
  // viewport pixel.
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                 QPainter::SmoothPixmapTransform);
  setBackgroundBrush(background);
  if (background.alpha() < 255) {
    setStyleSheet(QStringLiteral("background: transparent"));
    viewport()->setAutoFillBackground(false);
  }
  setFixedSize(size);
  // Without tracking, moves arrive only while a button is down, and hovering would fire no Enter
  // or Leave.
  viewport()->setMouseTracking(true);
}

void Canvas::add_item(QGraphicsItem* item, const QString& tag) {
  item->setData(TAG_KEY, tag);
  _scene.addItem(item);
  _display.push_back(item);
  // The index of the new top: the first item gets 0, the fourth gets 3.
  item->setZValue(double(_display.size() - 1));
}

void Canvas::delete_tag(const QString& tag) {
  // with_tag returns a separate vector, so erasing from the display list does not disturb this
  // loop.
  for (QGraphicsItem* item : with_tag(tag)) {
    // Cleared so that no Leave is fired later for a freed item.
    if (item == _current) _current = nullptr;
    _display.erase(std::find(_display.begin(), _display.end(), item));
    // Bindings are keyed by address: one left behind would fire for a later item allocated at the
    // same place.
    for (auto it = _item_bindings.begin(); it != _item_bindings.end();) {
      it = it->first.first == item ? _item_bindings.erase(it) : std::next(it);
    }
    delete item;
  }
  restack();
}

QString Canvas::tag_of(const QGraphicsItem* item) { return item->data(TAG_KEY).toString(); }

std::vector<QGraphicsItem*> Canvas::with_tag(const QString& tag) const {
  std::vector<QGraphicsItem*> found;
  std::copy_if(_display.begin(), _display.end(), std::back_inserter(found),
               [&](const QGraphicsItem* item) { return tag_of(item) == tag; });
  return found;
}

void Canvas::lower_tag(const QString& tag) {
  std::stable_partition(_display.begin(), _display.end(),
                        [&](const QGraphicsItem* item) { return tag_of(item) == tag; });
  restack();
}

void Canvas::raise_tag(const QString& tag) {
  // The predicate selects the other items, which move to the front: with tags a, b, a, c, raising
  // a gives b, c, a, a.
  std::stable_partition(_display.begin(), _display.end(),
                        [&](const QGraphicsItem* item) { return tag_of(item) != tag; });
  restack();
}

void Canvas::restack() {
  for (std::size_t i = 0; i < _display.size(); ++i) _display[i]->setZValue(double(i));
}

std::vector<QGraphicsItem*> Canvas::overlapping(const QRectF& area) const {
  std::vector<QGraphicsItem*> found;
  for (QGraphicsItem* item : _display) {
    if (item->isVisible() && item->sceneBoundingRect().intersects(area)) found.push_back(item);
  }
  return found;
}

void Canvas::bind(const QString& tag, Event event, Handler handler) {
  _tag_bindings.emplace(std::pair{tag, event}, std::move(handler));
}

void Canvas::bind_item(const QGraphicsItem* item, Event event, Handler handler) {
  _item_bindings.emplace(std::pair{item, event}, std::move(handler));
}

QImage Canvas::render_items(qreal device_pixel_ratio) const {
  // A 200 x 100 canvas at ratio 1.5 gives 300 x 150 image pixels, while the painter below still
  // works in canvas units.
  QImage image(size() * device_pixel_ratio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(device_pixel_ratio);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHints(renderHints());
  // The scene has no background brush of its own, so only the items are drawn.
  const_cast<QGraphicsScene&>(_scene).render(&painter, QRectF(QPointF(), QSizeF(size())),
                                             _scene.sceneRect());
  return image;
}

QGraphicsItem* Canvas::topmost_at(QPointF pos) const {
  for (auto it = _display.rbegin(); it != _display.rend(); ++it) {
    QGraphicsItem* item = *it;
    // Asks the item itself, in its own coordinates, instead of using the bounding box as
    // overlapping() does.
    if (item->isVisible() && item->contains(item->mapFromScene(pos))) return item;
  }
  return nullptr;
}

void Canvas::fire(const QGraphicsItem* item, Event event, QPointF pos) {
  if (item == nullptr) return;
  // Copies: a handler may rebuild items or add bindings.
  std::vector<Handler> handlers;
  // The item's own bindings run before those of its tag, each group in the order it was bound.
  const auto [ib, ie] = _item_bindings.equal_range({item, event});
  for (auto it = ib; it != ie; ++it) handlers.push_back(it->second);
  const auto [tb, te] = _tag_bindings.equal_range({tag_of(item), event});
  for (auto it = tb; it != te; ++it) handlers.push_back(it->second);
  for (const Handler& handler : handlers) handler(pos);
}

void Canvas::set_current(QGraphicsItem* item, QPointF pos) {
  if (item == _current) return;
  QGraphicsItem* old = _current;
  // Assigned before Leave fires, so that delete_tag can reset it to null and the check below
  // notices.
  _current = item;
  fire(old, Event::Leave, pos);
  // The leave handler may have deleted the new item.
  if (_current == item) fire(item, Event::Enter, pos);
}

void Canvas::mouseMoveEvent(QMouseEvent* event) {
  _event_screen_pos = event->globalPosition();
  const QPointF pos = mapToScene(event->position().toPoint());
  if (_button_held) {
    fire(_current, Event::Drag, pos);
    return;
  }
  set_current(topmost_at(pos), pos);
}

void Canvas::mousePressEvent(QMouseEvent* event) {
  _event_screen_pos = event->globalPosition();
  const QPointF pos = mapToScene(event->position().toPoint());
  set_current(topmost_at(pos), pos);
  if (event->button() == Qt::LeftButton) {
    _button_held = true;
    fire(_current, Event::Press, pos);
  }
  if (event->button() == Qt::RightButton) fire(_current, Event::RightPress, pos);
}

void Canvas::mouseReleaseEvent(QMouseEvent* event) {
  _event_screen_pos = event->globalPosition();
  const QPointF pos = mapToScene(event->position().toPoint());
  // buttons() holds what is still down after this release, so letting go of the right button
  // during a drag does not end it.
  if (!(event->buttons() & Qt::LeftButton)) _button_held = false;
  if (!_button_held) set_current(topmost_at(pos), pos);
}

// The toolkit sends this event in place of the second press, which would otherwise fire nothing.
void Canvas::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

bool Canvas::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::Leave && !_button_held) set_current(nullptr, QPointF());
  const bool handled = QGraphicsView::viewportEvent(event);
  if (event->type() == QEvent::Paint && _on_first_paint) {
    // The exchange empties the callback as it is queued, so later paints do not post it again.
    QMetaObject::invokeMethod(this, std::exchange(_on_first_paint, nullptr), Qt::QueuedConnection);
  }
  return handled;
}

}  // namespace vexling
