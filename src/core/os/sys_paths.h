#pragma once
// Folders the operating system defines.

#include <filesystem>

namespace vexling::os {

// The folder that holds the running executable (empty when it cannot be found).
std::filesystem::path executable_dir();

// The per-user application-data base: %APPDATA% (home when unset) on Windows,
// $XDG_DATA_HOME (default ~/.local/share) elsewhere.
std::filesystem::path user_data_base();

}  // namespace vexling::os
