/*
 * Looks up libcurl's functions by name through the caller's resolver and initialises the library
 * before handing out the table. Any failure throws, so no partly filled table is returned.
 */
#include <stdexcept>
#include <string>
#include <type_traits>

#include "core/os/curl_library.h"

namespace vexling::os {

CurlLibrary bind_curl_library(const std::function<void*(const char*)>& resolve) {
  const auto entry = [&resolve](auto& function, const char* name) {
    void* address = resolve(name);
    if (address == nullptr) throw std::runtime_error(std::string("libcurl has no ") + name);
    // The cast takes its type from the target pointer, so the compiler cannot notice a name paired
    // with the wrong field.
    function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(address);
  };
  CurlLibrary library{};
  entry(library.easy_init, "curl_easy_init");
  entry(library.easy_setopt, "curl_easy_setopt");
  entry(library.easy_perform, "curl_easy_perform");
  entry(library.easy_getinfo, "curl_easy_getinfo");
  entry(library.easy_cleanup, "curl_easy_cleanup");
  entry(library.easy_strerror, "curl_easy_strerror");
  entry(library.slist_append, "curl_slist_append");
  entry(library.slist_free_all, "curl_slist_free_all");
  // Kept out of the table because it is called just here.
  CURLcode (*global_init)(long) = nullptr;
  entry(global_init, "curl_global_init");
  if (global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    throw std::runtime_error("libcurl could not be initialised");
  }
  return library;
}

}  // namespace vexling::os
