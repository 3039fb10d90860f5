// PetWindow: construction, drawing the pet, stacking order, dragging, the context menu and
// the drawn region.
#include "ui/pet_window.h"

#include <QBitmap>
#include <QBrush>
#include <QCursor>
#include <QGraphicsEllipseItem>
#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QMenu>
#include <QPen>
#include <QWidget>

#include "ui/canvas_tags.h"
#include "ui/comfort_bubble.h"
#include "ui/screen_fit.h"
#include "ui/styles.h"
#include "util/paths.h"

namespace vexling {
namespace {

using namespace canvas_tag;

QColor parse_color(std::string_view color) {
  return QColor(QString::fromUtf8(color.data(), qsizetype(color.size())));
}

}  // namespace

PetWindow::PetWindow(QWidget* parent, PetStateManager& state_manager, Callbacks callbacks,
                     std::filesystem::path image_dir)
    : _parent(parent),
      _state_manager(state_manager),
      _callbacks(std::move(callbacks)),
      _image_dir(std::move(image_dir)),
      _translucent(parent->testAttribute(Qt::WA_TranslucentBackground)),
      _animation_id([this](const AnimationFrame& frame) { _draw_pet(frame.color, frame.size); }) {
  _hide_after_id.setSingleShot(true);
  connect(&_hide_after_id, &QTimer::timeout, this, &PetWindow::_delayed_hide);
  _comfort_hide_id.setSingleShot(true);
  connect(&_comfort_hide_id, &QTimer::timeout, this, &PetWindow::hide_comfort_bubble);

  _canvas = new Canvas(parent, QSize(CANVAS_WIDTH, CANVAS_HEIGHT),
                       _translucent ? QColor(Qt::transparent) : parse_color(TRANSPARENT_COLOR));
  _canvas->move(0, 0);
  _canvas->show();

  const PetState& state = _state_manager.state();
  _draw_pet(state.color, state.size, state.level);
  _hide_hover_elements();

  for (const QString& tag : {PET, PET_GLOW, PET_IMAGE}) {
    _canvas->bind(tag, Canvas::Event::Press, [this](QPointF pos) { _start_drag(pos); });
    _canvas->bind(tag, Canvas::Event::Drag, [this](QPointF pos) { _on_drag(pos); });
    _canvas->bind(tag, Canvas::Event::RightPress, [this](QPointF) { _show_context_menu(); });
  }
  _bind_hover();

  _state_manager.set_callbacks([this](const PetState& s) { _on_state_change(s); },
                               [this](int from, int to) { _on_level_change(from, to); });
  // The first paint shows the pet alone. Then the hover elements are built (their fonts
  // take longer to load than the rest of the window) and the other levels' pictures are
  // decoded in idle turns.
  _canvas->on_first_paint([this] {
    _build_hover_elements();
    _preload_pictures(0);
  });
}

void PetWindow::_preload_pictures(int level) {
  // One picture per turn of the event loop, so the first transition to a level never waits
  // for a file to be decoded.
  if (level > 100) return;
  QMetaObject::invokeMethod(
      this,
      [this, level] {
        const std::filesystem::path path = _get_pet_image_path(level);
        try {
          if (!path.empty()) _photo_cache.preload(path);
        } catch (const std::exception&) {
          // Left to the first draw, which falls back to the disc.
        }
        _preload_pictures(level + 10);
      },
      Qt::QueuedConnection);
}

PetWindow::~PetWindow() {
  _state_manager.set_callbacks(nullptr, nullptr);
  hide_comfort_bubble();
  delete _context_menu;
  delete _canvas;
}

std::filesystem::path PetWindow::_get_pet_image_path(int level) const {
  const std::filesystem::path path = _image_dir / path_from_utf8(grudge_level(level).image_name);
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec) ? path : std::filesystem::path();
}

void PetWindow::_draw_pet(const std::string& color, int size, std::optional<int> level) {
  const std::filesystem::path path =
      _get_pet_image_path(level.value_or(_state_manager.state().level));
  const QPixmap* picture = path.empty() ? nullptr : _photo_cache.get(path, size);
  if (picture != nullptr) {
    const bool created = _pet_image_item == nullptr;
    if (created) {
      _pet_image_item = _canvas->add(new QGraphicsPixmapItem, PET_IMAGE);
      _pet_image_item->setShapeMode(QGraphicsPixmapItem::BoundingRectShape);
      _pet_image_item->setPos(PET_CENTER_X, PET_CENTER_Y);
    }
    _pet_image_item->setPixmap(*picture);
    _pet_image_item->setOffset(-(picture->width() / 2), -(picture->height() / 2));
    if (created) _ensure_icon_bar_on_top();
    _pet_image_item->show();
    if (_pet_oval_item != nullptr) _pet_oval_item->hide();
    if (_pet_glow_item != nullptr) _pet_glow_item->hide();
  } else {
    const int half = size / 2;
    const int ring_half = (size + 10) / 2;
    if (_pet_glow_item == nullptr)
      _pet_glow_item = _canvas->add(new QGraphicsEllipseItem, PET_GLOW);
    if (_pet_oval_item == nullptr) _pet_oval_item = _canvas->add(new QGraphicsEllipseItem, PET);
    // The 2-pixel outline lies inside the ring's box, as the box names the ring's outer edge.
    _pet_glow_item->setRect(PET_CENTER_X - ring_half + 1, PET_CENTER_Y - ring_half + 1,
                            2 * ring_half - 2, 2 * ring_half - 2);
    _pet_oval_item->setRect(PET_CENTER_X - half, PET_CENTER_Y - half, 2 * half, 2 * half);
    _pet_oval_item->setPen(Qt::NoPen);
    _pet_glow_item->setBrush(Qt::NoBrush);
    // An unreadable colour keeps the previous look.
    if (const QColor c = parse_color(color); c.isValid()) {
      _pet_glow_item->setPen(QPen(c, 2));
      _pet_oval_item->setBrush(c);
    }
    _pet_oval_item->show();
    _pet_glow_item->show();
    if (_pet_image_item != nullptr) _pet_image_item->hide();
    _ensure_icon_bar_on_top();
  }
  _check_mouse_over_pet();
  _region_changed();
}

void PetWindow::_ensure_icon_bar_on_top() {
  _canvas->lower_tag(PET);
  _canvas->lower_tag(PET_GLOW);
  _canvas->lower_tag(PET_IMAGE);
  _canvas->raise_tag(ICON_HITBOX);
}

void PetWindow::_start_drag(QPointF pos) {
  _drag_x = pos.x();
  _drag_y = pos.y();
}

void PetWindow::_on_drag(QPointF) {
  // From the pointer's screen position rather than the window's: the grabbed spot stays
  // under the pointer whatever the toolkit believes the window's position to be.
  const QPointF pointer = _canvas->event_screen_pos();
  move_window(*_parent, QPoint(qRound(pointer.x() - _drag_x), qRound(pointer.y() - _drag_y)));
}

void PetWindow::_show_context_menu() {
  if (_context_menu == nullptr) {
    _context_menu = new QMenu(_parent);
    for (const auto& [text, action] :
         {std::pair{"求助热线", &Callbacks::on_help_lines},
          std::pair{"历史", &Callbacks::on_history}, std::pair{"设置", &Callbacks::on_settings},
          std::pair{"退出", &Callbacks::on_quit}}) {
      _context_menu->addAction(QString::fromUtf8(text), this,
                               [this, action] { _run_action(action); });
    }
  }
  _context_menu->popup(QCursor::pos());
}

void PetWindow::_run_action(Action Callbacks::*action) {
  if (const Action& run = _callbacks.*action) run();
}

QRegion PetWindow::drawn_region() const {
  // In the screen's own pixels: a mask made per canvas pixel would keep, at a scale of 2,
  // whole 2 x 2 blocks around the edges of what is drawn, key colour included.
  QImage items = _canvas->render_items(_parent->devicePixelRatioF());
  items.setDevicePixelRatio(1.0);
  return QRegion(QBitmap::fromImage(items.createAlphaMask(Qt::ThresholdAlphaDither)));
}

QRegion PetWindow::input_region() const {
  QRegion region = drawn_region();
  if (_icons_visible) {
    const qreal ratio = _parent->devicePixelRatioF();
    for (const QGraphicsRectItem* hitbox : _icon_hitboxes) {
      const QRectF box = hitbox->sceneBoundingRect();
      region += QRectF(box.topLeft() * ratio, box.size() * ratio).toAlignedRect();
    }
  }
  return region;
}

void PetWindow::set_on_region_changed(Action on_region_changed) {
  _on_region_changed = std::move(on_region_changed);
}

void PetWindow::_region_changed() {
  if (_on_region_changed) _on_region_changed();
}

}  // namespace vexling
