#pragma once
// The process environment in UTF-8, whatever the system's own encoding of it.

#include <optional>
#include <string>

namespace vexling::os {

// The value of the environment variable `name` (ASCII) as UTF-8; nothing when it is unset
// or empty (Windows cannot hold an empty value, so both systems treat empty as unset).
std::optional<std::string> environment_utf8(const std::string& name);

}  // namespace vexling::os
