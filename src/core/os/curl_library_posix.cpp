#include <dlfcn.h>

#include <stdexcept>
#include <string>

#include "core/os/curl_library.h"

namespace vexling::os {
namespace {

// The library's ABI name, the same in every libcurl 7.16 and later.
constexpr const char* CURL_SONAME = "libcurl.so.4";

CurlLibrary load() {
  void* handle = ::dlopen(CURL_SONAME, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    throw std::runtime_error(std::string("cannot load ") + CURL_SONAME + ": " + ::dlerror());
  }
  // The handle stays open for the rest of the process.
  return bind_curl_library([handle](const char* name) { return ::dlsym(handle, name); });
}

}  // namespace

const CurlLibrary& curl_library() {
  static const CurlLibrary library = load();
  return library;
}

}  // namespace vexling::os
