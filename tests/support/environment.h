#pragma once

#include <string>

namespace vexling::testing {

// The process environment as std::getenv reads it; each system spells these differently.
void set_environment(const std::string& name, const std::string& value);
void unset_environment(const std::string& name);

}  // namespace vexling::testing
