#pragma once
// The program: builds every component at start-up, owns them for the whole run, is the one
// place where they meet, and ends the process through the quit order.

#include <QObject>
#include <QRegion>
#include <QWidget>
#include <memory>
#include <optional>

#include "platform/desktop.h"

namespace vexling {

class VexlingApp : public QObject {
  Q_OBJECT

 public:
  // The whole start-up order. A second copy of the program ends here with status 0.
  VexlingApp();
  ~VexlingApp() override;

  // Shows the main window and enters the event loop; the process ends inside the loop.
  [[noreturn]] void run();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool _check_single_instance();
  void _create_root();
  // Keeps what the window system shows and what meets the pointer to the drawn pixels.
  void _schedule_window_shape();
  void _update_window_shape();
  [[noreturn]] void _quit_app();
  [[noreturn]] static void _end_process();

  std::unique_ptr<platform::Desktop> _desktop;
  bool _translucent = false;
  std::optional<QRegion> _window_shape;  // none until first applied
  bool _shape_pending = false;
  bool _shaping = false;
  bool _exit_after_first_paint = false;

  std::unique_ptr<QWidget> _root;
};

}  // namespace vexling
