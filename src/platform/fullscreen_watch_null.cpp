/*
 * Serves where full-screen windows cannot be detected: start drops the callback uncalled and
 * returns false to say so.
 */
#include "platform/fullscreen_watch.h"

namespace vexling::platform {
namespace {

class NullFullscreenWatch final : public FullscreenWatch {
 public:
  bool start(QWindow&, Changed) override { return false; }
};

}  // namespace

std::unique_ptr<FullscreenWatch> make_null_fullscreen_watch() {
  return std::make_unique<NullFullscreenWatch>();
}

}  // namespace vexling::platform
