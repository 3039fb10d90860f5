/*
 * Asks Windows for the program's path and the environment for the data folder.
 */
#include <windows.h>

#include <cstdlib>

#include "core/os/sys_paths.h"

namespace vexling::os {

std::filesystem::path executable_dir() {
  wchar_t buf[MAX_PATH * 4];
  const DWORD n = GetModuleFileNameW(nullptr, buf, static_cast<DWORD>(std::size(buf)));
  // A path that does not fit is cut and n equals the buffer size, so equality is a failure too.
  if (n == 0 || n >= std::size(buf)) return {};
  return std::filesystem::path(buf).parent_path();
}

std::filesystem::path user_data_base() {
  if (const wchar_t* appdata = _wgetenv(L"APPDATA"); appdata && *appdata) return appdata;
  if (const wchar_t* profile = _wgetenv(L"USERPROFILE"); profile && *profile) return profile;
  return L".";
}

}  // namespace vexling::os
