#pragma once
// The pet on the desktop: a tagged canvas filling the controller's main window, with the pet
// drawn as its level's picture (or a disc and ring when there is none), the hover elements
// (chat glyph, icon bar, grudge text), dragging, the comfort bubble and the level-change
// animations.
//
// Embedding: the controller creates the main window first (frameless, always on top,
// PET_CANVAS_SIZE + ICON_SIZE + 20 by PET_CANVAS_SIZE + 30) and then
//     PetWindow(main_window, state_manager, actions)
// which places its canvas at (0, 0) of the main window, draws the current state without
// animation and registers itself with the state manager (set_callbacks; the destructor
// clears them again). The actions (Callbacks) name what the window's elements do; one left
// empty makes its element do nothing.
//
// Transparency: when the main window has Qt::WA_TranslucentBackground set before
// construction, the canvas is drawn on a transparent background (per-pixel alpha);
// otherwise on TRANSPARENT_COLOR. Bubbles follow set_compositing (initially the main
// window's attribute). For the main window the platform layer uses drawn_region() (window
// mask without a compositor) and input_region() (input shape with one), refreshed whenever
// set_on_region_changed's callback runs.
//
// Position: the pet's position on the screen is screen_position(main window) (ui/screen_fit.h),
// asked from the window system; every placement relative to the pet, the drag and the
// pointer probe use it, never the main window's QWidget::pos().

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "config.h"
#include "core/pet_state.h"
#include "ui/canvas.h"
#include "ui/comfort_bubble.h"
#include "ui/frame_player.h"
#include "ui/pet_pictures.h"

class QGraphicsEllipseItem;
class QGraphicsPixmapItem;
class QGraphicsRectItem;
class QGraphicsSimpleTextItem;
class QWidget;

namespace vexling {

class PetWindow : public QObject {
  Q_OBJECT

 public:
  using Action = std::function<void()>;
  struct Callbacks {
    Action on_chat;             // chat glyph 💬
    Action on_reset;            // icon 🧊
    Action on_screenshot;       // icon 📷
    Action on_screenshot_tool;  // icon 💻
    Action on_grudge_detail;    // icon 📊
    Action on_help_lines;       // "求助热线" in the pet's right-click menu
    Action on_history;          // "历史" in the pet's right-click menu
    Action on_settings;         // "设置" in the pet's right-click menu
    Action on_quit;             // "退出" in the pet's right-click menu
  };

  static constexpr int CANVAS_WIDTH = PET_CANVAS_SIZE + ICON_SIZE + 20;
  static constexpr int CANVAS_HEIGHT = PET_CANVAS_SIZE + 30;

  // image_dir: the folder of the pictures "BgSub_<level>%.png" (tests pass their own).
  PetWindow(QWidget* parent, PetStateManager& state_manager, Callbacks callbacks = {},
            std::filesystem::path image_dir = pet_image_dir());
  ~PetWindow() override;
  PetWindow(const PetWindow&) = delete;
  PetWindow& operator=(const PetWindow&) = delete;

  Canvas* get_canvas() const { return _canvas; }

  // Shows text in the bubble above the pet for duration_ms, replacing an open bubble. The
  // bubble lets the pointer through, unless on_click is given: then a click on it runs that.
  void show_comfort_bubble(const std::string& text, int duration_ms = 5000, Action on_click = {});
  void hide_comfort_bubble();
  // Plays the caller's frames (ignored while an animation plays); without on_done the
  // window's own finish runs afterwards.
  void play_custom_animation(std::vector<AnimationFrame> frames, Action on_done = {});

  // Pixels the canvas draws, and those plus the icon hit areas while the hover elements are
  // shown; in the main window's device pixels (canvas pixels times its device pixel ratio).
  QRegion drawn_region() const;
  QRegion input_region() const;
  void set_on_region_changed(Action on_region_changed);
  // How each bubble tells the window system where it meets the pointer.
  void set_bubble_input(ComfortBubble::InputRegionSetter set_input);
  // Whether a compositor blends windows now: bubbles are drawn with per-pixel alpha when one
  // does, else on TRANSPARENT_COLOR with a window mask; an open bubble is made again in the
  // new way, where it is, for the rest of its time.
  void set_compositing(bool compositing);

  // Draws the pet; level defaults to the state manager's.
  void _draw_pet(const std::string& color, int size, std::optional<int> level = std::nullopt);
  // The picture of the level when the file exists now, else empty.
  std::filesystem::path _get_pet_image_path(int level) const;
  // Picture, ring, disc at the bottom; the icon hit areas on top.
  void _ensure_icon_bar_on_top();

  bool icons_visible() const { return _icons_visible; }
  bool animating() const { return _animating; }
  ComfortBubble* comfort_window() const { return _comfort_window; }
  QMenu* context_menu() const { return _context_menu; }
  const std::vector<QGraphicsSimpleTextItem*>& icon_items() const { return _icon_items; }

 private:
  void _start_drag(QPointF pos);
  void _on_drag(QPointF pos);
  void _show_context_menu();

  // Builds the chat glyph, the icon bar and the grudge text once, hidden unless the hover
  // elements are already meant to be shown.
  void _build_hover_elements();
  void _build_speech_bubble();
  void _build_icon_bar();
  void _build_grudge_text(int level);
  void _bind_hover();
  void _show_hover_elements();
  void _hide_hover_elements();
  void _set_hover_visible(bool visible);
  void _on_pet_enter();
  void _on_pet_leave();
  void _delayed_hide();
  bool _pointer_over_pet() const;
  void _check_mouse_over_pet();
  void _run_action(Action Callbacks::*action);

  void _on_state_change(const PetState& state);
  void _on_level_change(int old_level, int new_level);
  void _play_transition_animation(int old_level, int new_level);
  void _play_pulse_after_transition();
  void _finish_animation();
  void _region_changed();
  // Makes and shows the bubble window for the open bubble's lines, click and input region.
  void _open_bubble(std::vector<std::string> lines, const BubbleGeometry& geometry);
  void _preload_pictures(int level);

  QWidget* _parent;
  PetStateManager& _state_manager;
  Callbacks _callbacks;
  std::filesystem::path _image_dir;
  bool _translucent;

  QPointer<Canvas> _canvas;
  QGraphicsPixmapItem* _pet_image_item = nullptr;
  QGraphicsEllipseItem* _pet_oval_item = nullptr;
  QGraphicsEllipseItem* _pet_glow_item = nullptr;
  PetPictureCache _photo_cache;
  qreal _drag_x = 0;
  qreal _drag_y = 0;
  QPointer<QMenu> _context_menu;

  std::vector<QGraphicsSimpleTextItem*> _icon_items;
  std::vector<QGraphicsRectItem*> _icon_hitboxes;
  bool _hover_built = false;
  bool _icons_visible = false;
  QTimer _hide_after_id;
  bool _animating = false;
  FramePlayer _animation_id;
  QPointer<ComfortBubble> _comfort_window;
  QTimer _comfort_hide_id;
  ComfortBubble::InputRegionSetter _bubble_input;
  Action _comfort_click;  // what a click on the open bubble does; none: it takes no clicks
  Action _on_region_changed;
};

}  // namespace vexling
