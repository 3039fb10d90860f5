#pragma once
// Blocking HTTP requests over libcurl for the cloud service. TLS certificates are always
// verified; plain http is accepted only for loopback hosts (a local test service).

#include <cstddef>
#include <string>
#include <vector>

namespace vexling {

struct HttpResponse {
  long status = 0;
  std::string body;
};

// The largest answer body taken; a longer one is an error, so that an endless answer cannot
// grow the process.
inline constexpr std::size_t MAX_RESPONSE_BODY = 16 * 1024 * 1024;

struct HttpTimeouts {
  long connect_ms = 3000;
  long total_ms = 10000;
};

// Throws std::runtime_error when the request cannot be made or gets no answer (refused,
// timed out, TLS failure, a plain-http URL to a host that is not loopback), or when the
// answer's body is longer than MAX_RESPONSE_BODY.
HttpResponse http_request(const std::string& method, const std::string& url,
                          const std::vector<std::string>& headers, const std::string& body,
                          const HttpTimeouts& timeouts = {});

// Whether a TCP connection to host:port opens within timeout_ms (closed again at once).
bool tcp_connects(const std::string& host, int port, long timeout_ms);

// Percent-encodes everything but unreserved characters, for query values and path parts.
std::string url_encode(const std::string& text);

// Whether the URL's scheme is https, or http to 127.0.0.0/8, ::1 or localhost.
bool is_allowed_url(const std::string& url);

}  // namespace vexling
