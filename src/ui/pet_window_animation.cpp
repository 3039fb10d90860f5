// PetWindow: state and level changes, the transition and pulse animations, and the comfort
// bubble.

#include "ui/comfort_bubble.h"
#include "ui/pet_window.h"
#include "ui/screen_fit.h"
#include "ui/styles.h"

namespace vexling {

// While an animation plays, its frames draw the pet, so only the text and stacking are updated
// here; _finish_animation draws the final state.
void PetWindow::_on_state_change(const PetState& state) {
  if (!_animating) _draw_pet(state.color, state.size, state.level);
  _build_grudge_text(state.level);
  _ensure_icon_bar_on_top();
  if (!_icons_visible && !_animating) _set_hover_visible(false);
}

void PetWindow::_on_level_change(int old_level, int new_level) {
  _play_transition_animation(old_level, new_level);
}

void PetWindow::_play_transition_animation(int old_level, int new_level) {
  // A level change replaces a running animation, whereas play_custom_animation gives way to one.
  // Frames carry only colour and size, so the picture drawn is that of the state manager's current
  // level.
  _animation_id.cancel();
  _animating = true;
  _animation_id.play(
      _state_manager.generate_transition_frames(old_level, new_level, ANIMATION_STEPS),
      [this] { _play_pulse_after_transition(); });
}

void PetWindow::_play_pulse_after_transition() {
  // The size is read when the pulse starts, so it includes state changes made during the
  // transition. _animating stays true between the two.
  _animation_id.play(_state_manager.generate_pulse_frames(_state_manager.state().size, PULSE_STEPS),
                     [this] { _finish_animation(); });
}

void PetWindow::_finish_animation() {
  _animating = false;
  _animation_id.cancel();
  // A hide still pending from before would otherwise remove the hover elements shown 50 ms from
  // now. The pointer check follows at 300 ms, after they have appeared.
  _hide_after_id.stop();
  const PetState& state = _state_manager.state();
  _draw_pet(state.color, state.size, state.level);
  _build_grudge_text(state.level);
  _ensure_icon_bar_on_top();
  QTimer::singleShot(50, this, [this] { _show_hover_elements(); });
  QTimer::singleShot(300, this, [this] { _check_mouse_over_pet(); });
}

void PetWindow::play_custom_animation(std::vector<AnimationFrame> frames, Action on_done) {
  if (_animating) return;
  _animating = true;
  if (!on_done) on_done = [this] { _finish_animation(); };
  _animation_id.play(std::move(frames), std::move(on_done));
}

void PetWindow::show_comfort_bubble(const std::string& text, int duration_ms, Action on_click) {
  hide_comfort_bubble();
  std::vector<std::string> lines = wrap_bubble_text(text);
  const QPoint pet_center = screen_position(*_parent) + QPoint(PET_CENTER_X, PET_CENTER_Y);
  const BubbleGeometry geometry = bubble_geometry(lines, QFontMetrics(bubble_font()), pet_center,
                                                  available_area_at(pet_center));
  // Must be set before _open_bubble, which reads it to decide whether the bubble takes clicks.
  _comfort_click = std::move(on_click);
  _open_bubble(std::move(lines), geometry);
  _comfort_hide_id.start(duration_ms);
}

void PetWindow::_open_bubble(std::vector<std::string> lines, const BubbleGeometry& geometry) {
  _comfort_window = new ComfortBubble(_parent, std::move(lines), geometry, _translucent,
                                      bool(_comfort_click), _bubble_input);
  if (_comfort_click) connect(_comfort_window, &ComfortBubble::clicked, this, _comfort_click);
  _comfort_window->show();
}

void PetWindow::set_bubble_input(ComfortBubble::InputRegionSetter set_input) {
  _bubble_input = std::move(set_input);
}

void PetWindow::set_compositing(bool compositing) {
  if (compositing == _translucent) return;
  _translucent = compositing;
  if (_comfort_window == nullptr) return;
  // Geometry and lines are taken from the old bubble before it is deleted. The hide timer is left
  // running: a 5000 ms bubble remade after 2000 ms still closes 3000 ms later, which is why
  // hide_comfort_bubble is not used here.
  const BubbleGeometry geometry{_comfort_window->box_width(), _comfort_window->box_height(),
                                _comfort_window->geometry()};
  std::vector<std::string> lines = _comfort_window->lines();
  delete _comfort_window;
  _open_bubble(std::move(lines), geometry);
}

void PetWindow::hide_comfort_bubble() {
  _comfort_hide_id.stop();
  // Deleting resets the QPointer to null, so calling this with no bubble open does nothing more
  // than stop the timer.
  delete _comfort_window;
}

}  // namespace vexling
