// First: curl.h brings winsock2.h, which must come before windows.h.
#include "core/os/curl_library.h"

#include <windows.h>

#include <stdexcept>
#include <string>

namespace vexling::os {
namespace {

// The name curl's own Windows build gives the DLL; it sits beside the program.
constexpr const wchar_t* CURL_DLL = L"libcurl.dll";

CurlLibrary load() {
  HMODULE module = LoadLibraryW(CURL_DLL);
  if (module == nullptr) {
    throw std::runtime_error("cannot load libcurl.dll (error " + std::to_string(GetLastError()) +
                             ")");
  }
  // The module stays loaded for the rest of the process.
  return bind_curl_library(
      [module](const char* name) { return reinterpret_cast<void*>(GetProcAddress(module, name)); });
}

}  // namespace

const CurlLibrary& curl_library() {
  static const CurlLibrary library = load();
  return library;
}

}  // namespace vexling::os
