#include <windows.h>

#include <cstdlib>

#include "support/environment.h"

namespace vexling::testing {
namespace {

std::wstring wide(const std::string& utf8) {
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

}  // namespace

// Through the UTF-16 environment: the ANSI one cannot hold most non-ASCII values.
void set_environment(const std::string& name, const std::string& value) {
  _wputenv_s(wide(name).c_str(), wide(value).c_str());
}

// An empty value removes the variable.
void unset_environment(const std::string& name) { _wputenv_s(wide(name).c_str(), L""); }

}  // namespace vexling::testing
