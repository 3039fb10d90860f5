#pragma once
// Quiet mode: while another application's window is full screen on the pet's screen the pet
// hides and its bubbles wait; when the pet returns they show one after another.

#include <QObject>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "platform/desktop.h"
#include "platform/fullscreen_watch.h"

class QWidget;

namespace vexling {

class PetWindow;

class QuietMode : public QObject {
  Q_OBJECT

 public:
  // window: the main window; pet: the pet window in it; desktop: gives the window its
  // taskbar hints again each time it returns.
  QuietMode(QWidget& window, PetWindow& pet, platform::Desktop& desktop,
            std::unique_ptr<platform::FullscreenWatch> watch);

  // Starts following full-screen windows; call once the main window is shown.
  void start();
  // Off: the pet stays whatever is full screen.
  void set_enabled(bool enabled);
  bool quiet() const { return _quiet; }
  // The pet's bubble: now, or once the pet is back and the bubbles held before it are shown.
  // on_click: what a click on it does (none: it lets the pointer through).
  void show_bubble(const std::string& text, int duration_ms, std::function<void()> on_click = {});

 private:
  struct Bubble {
    std::string text;
    int duration_ms = 0;
    std::function<void()> on_click;
  };
  void _update();
  void _show_next_held();

  QWidget& _window;
  PetWindow& _pet;
  platform::Desktop& _desktop;
  std::unique_ptr<platform::FullscreenWatch> _watch;
  bool _enabled = true;
  bool _fullscreen = false;
  bool _quiet = false;
  std::deque<Bubble> _held;
  QTimer _next_held;  // while held bubbles are shown, the end of the current one
};

}  // namespace vexling
