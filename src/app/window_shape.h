#pragma once
// What the window system shows of the main window, and where the pointer meets it, follow the
// pixels the pet window draws: with a compositor, per-pixel alpha and an input shape; without
// one (or for a window made before one ran), the key colour and a shape mask. Follows the
// compositor starting and stopping.

#include <QObject>
#include <QRegion>
#include <optional>

class QWidget;

namespace vexling {

class PetWindow;

namespace platform {
class Desktop;
}

class WindowShape : public QObject {
  Q_OBJECT

 public:
  // Fixes the window's kind once, before it has a native window: per-pixel alpha when a
  // compositor runs now, else the key colour as its background.
  WindowShape(QWidget& window, platform::Desktop& desktop);

  // Starts following the compositor; call once the native window exists.
  void watch_compositor();
  // The pet window whose pixels make the shape; it reports every change of them.
  void attach(PetWindow& pet);
  // From now on nothing is shaped: the pet window and the window are about to go.
  void detach();

  // Whether the shape is a mask (no per-pixel alpha, or no compositor now).
  bool uses_mask() const { return !(_per_pixel_alpha && _compositing); }
  // Sends the full shape now when it changed.
  void update();

 protected:
  // Each time the window is mapped it gets its shape again (install on its QWindow).
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void _schedule();
  void _on_compositor_change(bool running);
  void _use_compositing(bool running);

  QWidget& _window;
  platform::Desktop& _desktop;
  PetWindow* _pet = nullptr;
  bool _per_pixel_alpha = false;
  bool _compositing = false;
  std::optional<QRegion> _shape;  // none until first applied
  bool _pending = false;
  bool _exposed = false;  // the window is mapped and shows
};

}  // namespace vexling
