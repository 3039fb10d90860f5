#pragma once
// Folders the operating system defines. Plain C++: the data-folder rule of vexling_core
// needs them, so these two files are compiled into the core library.

#include <filesystem>

namespace vexling::platform {

// The folder that holds the running executable (empty when it cannot be found).
std::filesystem::path executable_dir();

// The per-user application-data base: %APPDATA% (home when unset) on Windows,
// $XDG_DATA_HOME (default ~/.local/share) elsewhere.
std::filesystem::path user_data_base();

}  // namespace vexling::platform
