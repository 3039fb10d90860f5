#include <windows.h>

#include <cstdlib>

#include "core/os/environment.h"

namespace vexling::os {

// std::getenv would give the ANSI code page, which cannot spell most folder names; the
// UTF-16 environment can.
std::optional<std::string> environment_utf8(const std::string& name) {
  const std::wstring wide_name(name.begin(), name.end());
  const wchar_t* value = _wgetenv(wide_name.c_str());
  if (!value || !*value) return std::nullopt;
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, value, -1, nullptr, 0, nullptr, nullptr);
  if (bytes <= 1) return std::nullopt;
  std::string out(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, value, -1, out.data(), bytes, nullptr, nullptr);
  out.pop_back();  // the terminating NUL
  return out;
}

}  // namespace vexling::os
