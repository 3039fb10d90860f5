#pragma once
// Whether another application's window is full screen (a presentation, a video, a game) on
// the screen that shows the pet.

#include <functional>
#include <memory>

class QWindow;

namespace vexling::platform {

class FullscreenWatch {
 public:
  using Changed = std::function<void(bool fullscreen)>;
  virtual ~FullscreenWatch() = default;
  // Follows the answer for pet's screen; on_change runs on the GUI thread with each new
  // answer (the first one only when it is true). A window of this program in front keeps
  // the answer as it was. False where the window system cannot tell: nothing is reported.
  virtual bool start(QWindow& pet, Changed on_change) = 0;
};

// The watch of the window system the application runs on; the null watch elsewhere.
std::unique_ptr<FullscreenWatch> make_fullscreen_watch();
// Never reports anything.
std::unique_ptr<FullscreenWatch> make_null_fullscreen_watch();

}  // namespace vexling::platform
