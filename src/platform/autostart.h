#pragma once
// Starting the program with the user's session: an autostart entry under
// $XDG_CONFIG_HOME/autostart on Linux, a value under HKCU\...\CurrentVersion\Run on Windows.

#include <memory>
#include <system_error>

namespace vexling::platform {

class Autostart {
 public:
  virtual ~Autostart() = default;
  // False where the system offers no way to start programs with the session.
  virtual bool available() const = 0;
  // True when the session starts the program.
  virtual bool enabled() const = 0;
  // Makes the session start the running executable (on), or no longer start it. Empty when
  // done (also when it already was so); else the system's reason, and nothing changed.
  virtual std::error_code set_enabled(bool on) = 0;
};

// The system's autostart facility.
std::unique_ptr<Autostart> make_autostart();
// Unavailable: never enabled, and set_enabled refuses with operation_not_supported.
Autostart& null_autostart();

}  // namespace vexling::platform
