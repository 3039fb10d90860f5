#pragma once
// libcurl's entry points, loaded when the first request needs them. Linked in, the library
// and the TLS, Kerberos and LDAP libraries it pulls in would be loaded at every start,
// before the pet can be drawn, and most sessions never make a request.

#include <curl/curl.h>

#include <functional>

namespace vexling::os {

struct CurlLibrary {
  CURL* (*easy_init)();
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
  CURLcode (*easy_perform)(CURL*);
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
  void (*easy_cleanup)(CURL*);
  const char* (*easy_strerror)(CURLcode);
  curl_slist* (*slist_append)(curl_slist*, const char*);
  void (*slist_free_all)(curl_slist*);
};

// The library, loaded and globally initialised once; throws std::runtime_error when it
// cannot be loaded (a later call tries again).
const CurlLibrary& curl_library();

// Fills the entry points through resolve (an exported name's address, null when missing)
// and initialises the library globally; throws std::runtime_error when an entry is
// missing or the initialisation fails. Shared by each system's loader.
CurlLibrary bind_curl_library(const std::function<void*(const char*)>& resolve);

}  // namespace vexling::os
