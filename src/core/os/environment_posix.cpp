#include <cstdlib>

#include "core/os/environment.h"

namespace vexling::os {

// The environment's bytes are taken as UTF-8, like every other name on these systems.
std::optional<std::string> environment_utf8(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (!value || !*value) return std::nullopt;
  return std::string(value);
}

}  // namespace vexling::os
