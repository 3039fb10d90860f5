/*
 * Combines the enabled setting and the watch's full-screen reports into one quiet state, and acts
 * only when that state flips. Going quiet hides the window and its bubble; coming back shows the
 * window and drains the queue of held bubbles, each timed by the one before it.
 */
#include "app/quiet_mode.h"

#include <QWidget>

#include "ui/pet_window.h"

namespace vexling {

QuietMode::QuietMode(QWidget& window, PetWindow& pet, platform::Desktop& desktop,
                     std::unique_ptr<platform::FullscreenWatch> watch)
    : _window(window), _pet(pet), _desktop(desktop), _watch(std::move(watch)) {
  _next_held.setSingleShot(true);
  connect(&_next_held, &QTimer::timeout, this, &QuietMode::_show_next_held);
}

void QuietMode::start() {
  // windowHandle() is null until the widget has a native window, and it is dereferenced here.
  _watch->start(*_window.windowHandle(), [this](bool fullscreen) {
    _fullscreen = fullscreen;
    _update();
  });
}

void QuietMode::set_enabled(bool enabled) {
  _enabled = enabled;
  _update();
}

void QuietMode::show_bubble(const std::string& text, int duration_ms,
                            std::function<void()> on_click) {
  // Behind the ones still waiting, so they show in the order they came.
  if (_quiet || !_held.empty()) {
    _held.push_back({text, duration_ms, std::move(on_click)});
    return;
  }
  _pet.show_comfort_bubble(text, duration_ms, std::move(on_click));
}

void QuietMode::_update() {
  const bool quiet = _enabled && _fullscreen;
  if (quiet == _quiet) return;
  _quiet = quiet;
  if (quiet) {
    _next_held.stop();
    _pet.hide_comfort_bubble();
    _window.hide();
  } else {
    // The window manager dropped the window's states when it was hidden.
    _desktop.hide_from_taskbar(*_window.windowHandle());
    _window.show();
    _show_next_held();
  }
}

void QuietMode::_show_next_held() {
  if (_quiet || _held.empty()) return;
  // Copied, because pop_front destroys the queued one.
  const Bubble bubble = _held.front();
  _held.pop_front();
  _pet.show_comfort_bubble(bubble.text, bubble.duration_ms, bubble.on_click);
  // Held bubbles of 3000 and 2000 ms show at 0 and 3000 ms; the last starts no timer.
  if (!_held.empty()) _next_held.start(bubble.duration_ms);
}

}  // namespace vexling
