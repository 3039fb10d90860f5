#include <cstdlib>

#include "support/environment.h"

namespace vexling::testing {

void set_environment(const std::string& name, const std::string& value) {
  _putenv_s(name.c_str(), value.c_str());
}

// An empty value removes the variable.
void unset_environment(const std::string& name) { _putenv_s(name.c_str(), ""); }

}  // namespace vexling::testing
