/*
 * Finds the program's folder through the /proc link to its executable, and the data folder through
 * environment variables.
 */
#include <cstdlib>
#include <system_error>

#include "core/os/sys_paths.h"

namespace vexling::os {

std::filesystem::path executable_dir() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : exe.parent_path();
}

std::filesystem::path user_data_base() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return xdg;
  const char* home = std::getenv("HOME");
  // With HOME unset or empty the path becomes relative to the working directory.
  return std::filesystem::path(home && *home ? home : ".") / ".local" / "share";
}

}  // namespace vexling::os
