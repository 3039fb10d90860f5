#pragma once

#include <string>

namespace vexling::testing {

// Sets the process environment (values in UTF-8) as os::environment_utf8 reads it; each
// system spells these differently.
void set_environment(const std::string& name, const std::string& value);
void unset_environment(const std::string& name);

}  // namespace vexling::testing
