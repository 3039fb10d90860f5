#pragma once
// A private Xvfb server for tests that need a real X display. It picks a free display
// number itself (-displayfd) and is stopped when the object goes away.

#include <sys/types.h>
#include <string>

namespace vexling::testing {

class Xvfb {
 public:
  // Starts "Xvfb -screen 0 <screen>"; throws std::runtime_error when it does not come up.
  explicit Xvfb(const std::string& screen = "1024x768x24");
  ~Xvfb();
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  // ":N", suitable for DISPLAY.
  const std::string& display() const { return _display; }

 private:
  pid_t _pid = -1;
  std::string _display;
};

// Runs a shell command with DISPLAY set to display; returns its exit status.
int run_on_display(const std::string& display, const std::string& command);

}  // namespace vexling::testing
