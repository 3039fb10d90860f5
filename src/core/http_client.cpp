/*
 * Sends blocking HTTP requests over libcurl, with a fresh handle per call that a unique_ptr frees
 * on each way out. http_request first puts the URL through is_allowed_url, which judges plain http
 * by the host that host_of cuts out, and only then loads the library, sets the options and runs
 * the transfer. The answer gathers in a Body on the stack through append_body, which enforces the
 * size cap. Failures to get an answer become exceptions there, while tcp_connects turns them into
 * false.
 */
#include "core/http_client.h"

#include <cctype>
#include <memory>
#include <stdexcept>
#include <utility>

#include "core/os/curl_library.h"

namespace vexling {

namespace {

// too_long records why the callback stopped the transfer, since libcurl itself reports only a
// general write error.
struct Body {
  std::string text;
  bool too_long = false;
};

// Returning less than was offered makes libcurl end the transfer with an error.
std::size_t append_body(char* data, std::size_t size, std::size_t count, void* out) {
  Body& body = *static_cast<Body*>(out);
  const std::size_t n = size * count;
  // The stored text never exceeds the cap, so the subtraction cannot wrap. With 16777000 bytes
  // held, 216 more fit and a chunk of 217 is refused whole.
  if (n > MAX_RESPONSE_BODY - body.text.size()) {
    body.too_long = true;
    return 0;
  }
  body.text.append(data, n);
  return n;
}

std::string host_of(const std::string& url) {
  const auto start = url.find("://");
  if (start == std::string::npos) return {};
  std::string rest = url.substr(start + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (const auto at = rest.rfind('@'); at != std::string::npos) rest = rest.substr(at + 1);
  // An IPv6 literal holds colons itself, so its end is the bracket, not the first colon:
  // "[::1]:80" gives "::1".
  if (!rest.empty() && rest.front() == '[') return rest.substr(1, rest.find(']') - 1);
  return rest.substr(0, rest.find(':'));
}

bool is_loopback_host(const std::string& host) {
  if (host == "localhost" || host == "::1") return true;
  if (host.rfind("127.", 0) != 0) return false;
  // Only a dotted IPv4 literal counts; "127.example.org" is a name.
  return host.find_first_not_of("0123456789.") == std::string::npos;
}

}  // namespace

bool is_allowed_url(const std::string& url) {
  if (url.rfind("https://", 0) == 0) return true;
  return url.rfind("http://", 0) == 0 && is_loopback_host(host_of(url));
}

// Works byte by byte, so a UTF-8 character becomes several escapes: "é" (C3 A9) gives "%C3%A9",
// and a space gives "%20".
std::string url_encode(const std::string& text) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string out;
  // unsigned char matters: a negative value would be undefined for isalnum and would index outside
  // HEX.
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out += '%';
      out += HEX[c >> 4];
      out += HEX[c & 15];
    }
  }
  return out;
}

bool tcp_connects(const std::string& host, int port, long timeout_ms) {
  const os::CurlLibrary* lib = nullptr;
  try {
    lib = &os::curl_library();
  } catch (const std::runtime_error&) {
    return false;  // without the library nothing can be reached either
  }
  std::unique_ptr<CURL, void (*)(CURL*)> curl(lib->easy_init(), lib->easy_cleanup);
  if (!curl) return false;
  const bool v6 = host.find(':') != std::string::npos;
  const std::string url =
      "http://" + (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port) + "/";
  lib->easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
  lib->easy_setopt(curl.get(), CURLOPT_CONNECT_ONLY, 1L);  // no request is sent
  lib->easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
  lib->easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT_MS, timeout_ms);
  return lib->easy_perform(curl.get()) == CURLE_OK;
}

HttpResponse http_request(const std::string& method, const std::string& url,
                          const std::vector<std::string>& headers, const std::string& body,
                          const HttpTimeouts& timeouts) {
  if (!is_allowed_url(url)) {
    throw std::runtime_error("refusing a request that is neither https nor to loopback");
  }
  const os::CurlLibrary& lib = os::curl_library();
  std::unique_ptr<CURL, void (*)(CURL*)> curl(lib.easy_init(), lib.easy_cleanup);
  if (!curl) throw std::runtime_error("cannot create an HTTP request");
  curl_slist* list = nullptr;
  for (const auto& h : headers) list = lib.slist_append(list, h.c_str());
  // libcurl keeps the pointer and does not copy the list, so this owner has to live until
  // easy_perform returns.
  std::unique_ptr<curl_slist, void (*)(curl_slist*)> header_list(list, lib.slist_free_all);
  HttpResponse response;
  Body body_read;
  CURL* c = curl.get();
  lib.easy_setopt(c, CURLOPT_URL, url.c_str());
  lib.easy_setopt(c, CURLOPT_CUSTOMREQUEST, method.c_str());
  lib.easy_setopt(c, CURLOPT_HTTPHEADER, list);
  lib.easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https,http");
  // A redirect could lead to a host that is_allowed_url never checked; a 3xx answer goes back to
  // the caller as it is.
  lib.easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  lib.easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  lib.easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  lib.easy_setopt(c, CURLOPT_NOSIGNAL, 1L);  // worker threads: no SIGALRM for time-outs
  lib.easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, timeouts.connect_ms);
  lib.easy_setopt(c, CURLOPT_TIMEOUT_MS, timeouts.total_ms);
  lib.easy_setopt(c, CURLOPT_WRITEFUNCTION, &append_body);
  lib.easy_setopt(c, CURLOPT_WRITEDATA, &body_read);
  if (method != "GET" && method != "DELETE") {
    // libcurl does not copy these bytes; body outlives the transfer as the caller's argument. The
    // explicit size lets a body contain zero bytes.
    lib.easy_setopt(c, CURLOPT_POSTFIELDS, body.c_str());
    lib.easy_setopt(c, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
  }
  const CURLcode rc = lib.easy_perform(c);
  // Tested before rc, because stopping in append_body also makes rc an error, with a less telling
  // message.
  if (body_read.too_long) throw std::runtime_error("the answer is longer than 16 MiB");
  if (rc != CURLE_OK) throw std::runtime_error(lib.easy_strerror(rc));
  // A status such as 404 or 500 is a normal return here, so callers must check it themselves.
  lib.easy_getinfo(c, CURLINFO_RESPONSE_CODE, &response.status);
  response.body = std::move(body_read.text);
  return response;
}

}  // namespace vexling
