// PetWindow: the hover elements (chat glyph, icon bar, grudge text), their show/hide logic
// and the pointer probe.
#include <QCursor>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <algorithm>
#include <array>

#include "ui/canvas_tags.h"
#include "ui/pet_window.h"
#include "ui/screen_fit.h"
#include "ui/styles.h"

namespace vexling {
namespace {

using namespace canvas_tag;

// CHAT_FONT sizes the chat glyph, ICON_HOVER_FONT replaces ICON_FONT while the pointer is on an
// icon's hit area, and GRUDGE_FONT is for the text under the pet.
constexpr FontSpec CHAT_FONT{"Arial", 16};
constexpr FontSpec ICON_HOVER_FONT{"Microsoft YaHei", 18};
constexpr FontSpec GRUDGE_FONT{"Microsoft YaHei", 10};

struct Icon {
  const char* glyph;
  PetWindow::Action PetWindow::Callbacks::*action;
};
// Listed in top-to-bottom order, since icon_center turns the index into a row. The member pointer
// picks the callback that _run_action gets on a press.
constexpr std::array<Icon, 4> ICONS{{
    {"🧊", &PetWindow::Callbacks::on_reset},
    {"📷", &PetWindow::Callbacks::on_screenshot},
    {"💻", &PetWindow::Callbacks::on_screenshot_tool},
    {"📊", &PetWindow::Callbacks::on_grudge_detail},
}};

constexpr int ICON_LEFT = PET_CANVAS_SIZE + 10;
// Centres the column on the pet: half the height of four icons and three gaps goes above
// PET_CENTER_Y. The 4 and 3 have to follow the length of ICONS.
constexpr int ICON_TOP = PET_CENTER_Y - (4 * ICON_SIZE + 3 * ICON_BAR_GAP) / 2;
// Reaches four pixels past the icon on each side, so neighbouring boxes overlap if ICON_BAR_GAP is
// below 8.
constexpr int HITBOX_SIDE = ICON_SIZE + 8;

QPointF icon_center(int i) {
  return QPoint(ICON_LEFT + ICON_SIZE / 2,
                ICON_TOP + i * (ICON_SIZE + ICON_BAR_GAP) + ICON_SIZE / 2);
}

// Text items are placed by their centre, as anchored canvas text.
void center_on(QGraphicsSimpleTextItem* item, QPointF center) {
  // The bounding rectangle depends on the font, so the item has to be centred again after each
  // font change.
  item->setPos(center - item->boundingRect().center());
}

QGraphicsSimpleTextItem* make_text(const QString& text, const FontSpec& font, const QColor& color,
                                   QPointF center) {
  auto* item = new QGraphicsSimpleTextItem(text);
  item->setFont(to_qfont(font));
  item->setBrush(color);
  center_on(item, center);
  return item;
}

}  // namespace

void PetWindow::_build_hover_elements() {
  if (_hover_built) return;
  // Set before the builders run, because _build_grudge_text does nothing while it is false.
  _hover_built = true;
  _build_speech_bubble();
  _build_icon_bar();
  _build_grudge_text(_state_manager.state().level);
  // When _show_hover_elements calls this, the flag is still false, so the new items start hidden
  // and its own call shows them afterwards.
  _set_hover_visible(_icons_visible);
  // The hit areas were created before the grudge text; keep them above everything.
  _ensure_icon_bar_on_top();
}

void PetWindow::_build_speech_bubble() {
  _canvas->delete_tag(SPEECH);
  auto* glyph = _canvas->add(make_text(QStringLiteral("💬"), CHAT_FONT, Qt::black,
                                       QPointF(PET_CENTER_X + 40, PET_CENTER_Y - 45)),
                             SPEECH);
  _canvas->bind_item(glyph, Canvas::Event::Press,
                     [this](QPointF) { _run_action(&Callbacks::on_chat); });
  _canvas->bind_item(glyph, Canvas::Event::Enter,
                     [this](QPointF) { _canvas->viewport()->setCursor(Qt::PointingHandCursor); });
  _canvas->bind_item(glyph, Canvas::Event::Leave,
                     [this](QPointF) { _canvas->viewport()->unsetCursor(); });
}

// Appends to the item lists and the canvas without clearing them, so it relies on the _hover_built
// guard; a second run would add a second set of icons.
void PetWindow::_build_icon_bar() {
  for (std::size_t i = 0; i < ICONS.size(); ++i) {
    const QPointF center = icon_center(int(i));
    auto* glyph = _canvas->add(
        make_text(QString::fromUtf8(ICONS[i].glyph), ICON_FONT, Qt::black, center), ICON_BAR);
    auto* hitbox =
        _canvas->add(new QGraphicsRectItem(center.x() - HITBOX_SIDE / 2,
                                           center.y() - HITBOX_SIDE / 2, HITBOX_SIDE, HITBOX_SIDE),
                     ICON_HITBOX);
    // Paints nothing, but takes the pointer events instead of the glyph. Its size stays fixed
    // while the glyph's font changes, so the edge that ends the hover does not move.
    hitbox->setPen(Qt::NoPen);
    hitbox->setBrush(Qt::NoBrush);
    const auto action = ICONS[i].action;
    _canvas->bind_item(hitbox, Canvas::Event::Press,
                       [this, action](QPointF) { _run_action(action); });
    _canvas->bind_item(hitbox, Canvas::Event::Enter, [this, glyph, center](QPointF) {
      glyph->setFont(to_qfont(ICON_HOVER_FONT));
      center_on(glyph, center);
      _region_changed();
    });
    _canvas->bind_item(hitbox, Canvas::Event::Leave, [this, glyph, center](QPointF) {
      glyph->setFont(to_qfont(ICON_FONT));
      center_on(glyph, center);
      _region_changed();
    });
    _icon_items.push_back(glyph);
    _icon_hitboxes.push_back(hitbox);
  }
}

void PetWindow::_build_grudge_text(int level) {
  if (!_hover_built) return;  // built with the current level together with the others
  _canvas->delete_tag(GRUDGE_TEXT);
  _canvas->add(
      make_text(QStringLiteral("怨气 %1%").arg(level), GRUDGE_FONT, QColor(0xCC, 0xCC, 0xCC),
                QPointF(PET_CENTER_X, PET_CENTER_Y + PET_CANVAS_SIZE / 2 + 18)),
      GRUDGE_TEXT);
  _region_changed();
}

void PetWindow::_bind_hover() {
  for (const QString& tag :
       {PET, PET_GLOW, PET_IMAGE, ICON_BAR, ICON_HITBOX, SPEECH, GRUDGE_TEXT}) {
    // PET_GLOW is bound here but missing from the list in _pointer_over_pet: entering it shows the
    // elements, yet resting on it alone does not keep them once _delayed_hide probes.
    _canvas->bind(tag, Canvas::Event::Enter, [this](QPointF) { _on_pet_enter(); });
    _canvas->bind(tag, Canvas::Event::Leave, [this](QPointF) { _on_pet_leave(); });
  }
}

void PetWindow::_set_hover_visible(bool visible) {
  // The hit areas are left out, so their visibility is not changed here.
  for (const QString& tag : {ICON_BAR, SPEECH, GRUDGE_TEXT}) {
    for (QGraphicsItem* item : _canvas->with_tag(tag)) item->setVisible(visible);
  }
  _region_changed();
}

void PetWindow::_show_hover_elements() {
  if (_icons_visible) return;
  _build_hover_elements();
  _icons_visible = true;
  _set_hover_visible(true);
}

void PetWindow::_hide_hover_elements() {
  _icons_visible = false;
  _set_hover_visible(false);
}

void PetWindow::_on_pet_enter() {
  // Moving from the pet to an icon gives a leave and then an enter; stopping the timer here keeps
  // the elements from being hidden in between.
  _hide_after_id.stop();
  _show_hover_elements();
}

void PetWindow::_on_pet_leave() {
  if (_animating) return;
  // The 200 ms give the pointer time to cross a gap between two elements.
  _hide_after_id.start(200);
}

void PetWindow::_delayed_hide() {
  if (_animating) return;
  // Probes the real pointer position instead of relying on the leave event, which also comes when
  // the pointer just passes from one item to another.
  if (!_pointer_over_pet()) _hide_hover_elements();
}

bool PetWindow::_pointer_over_pet() const {
  // Cursor position relative to the window, used as canvas coordinates below. With the window at
  // (100, 200) and the cursor at (150, 260), p is (50, 60) and the square tested runs from (47,
  // 57) to (53, 63), which allows a near miss of three pixels.
  const QPoint p = QCursor::pos() - screen_position(*_parent);
  // The ring does not count: the pointer between disc and ring is not over the pet.
  static const QStringList OVER_PET = {PET, PET_IMAGE, ICON_BAR, ICON_HITBOX, SPEECH, GRUDGE_TEXT};
  const auto items = _canvas->overlapping(QRectF(p.x() - 3, p.y() - 3, 6, 6));
  return std::any_of(items.begin(), items.end(), [](const QGraphicsItem* item) {
    return OVER_PET.contains(Canvas::tag_of(item));
  });
}

void PetWindow::_check_mouse_over_pet() {
  // Only shows; hiding is left to the leave timer.
  if (_pointer_over_pet()) _show_hover_elements();
}

}  // namespace vexling
