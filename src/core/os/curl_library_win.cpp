#include <stdexcept>

#include "core/os/curl_library.h"

namespace vexling::os {
namespace {

CurlLibrary load() {
  // Linked as usual here; deferring the DLL's load is the linker's delay-load option.
  if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    throw std::runtime_error("libcurl could not be initialised");
  }
  return {&curl_easy_init,    &curl_easy_setopt,   &curl_easy_perform, &curl_easy_getinfo,
          &curl_easy_cleanup, &curl_easy_strerror, &curl_slist_append, &curl_slist_free_all};
}

}  // namespace

const CurlLibrary& curl_library() {
  static const CurlLibrary library = load();
  return library;
}

}  // namespace vexling::os
