// The screen-capture chooser behind the pet's "💻" icon.
#include "app/vexling_app.h"
#include "ui/capture_chooser.h"
#include "util/report_failure.h"

namespace vexling {

// Each click opens another chooser; it belongs to the main window and deletes itself when
// closed.
void VexlingApp::_on_screenshot_tool() {
  report_failure("opening the capture chooser failed",
                 [&] { new CaptureChooser(_root.get(), *_screenshot); });
}

}  // namespace vexling
