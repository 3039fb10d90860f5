#include "helper_modes.h"

#include <windows.h>

#include <iostream>
#include <string_view>

#include "platform/autostart.h"
#include "platform/single_instance.h"

namespace vexling::testing {

std::optional<int> run_helper_mode(int argc, char** argv) {
  if (argc < 2) return std::nullopt;
  const std::string_view mode = argv[1];
  if (mode == HOLD_SINGLE_INSTANCE && argc == 3) {
    if (!platform::acquire_single_instance(argv[2])) {
      std::cout << "refused" << std::endl;
      return 0;
    }
    std::cout << "held" << std::endl;
    Sleep(INFINITE);
  }
  if (mode == ENABLE_AUTOSTART) {
    std::cout << platform::make_autostart()->set_enabled(true).value() << std::endl;
    return 0;
  }
  return std::nullopt;
}

}  // namespace vexling::testing
