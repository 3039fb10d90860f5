#pragma once
// Protects a session token for the current user before it is written to disk. Core code sees
// only this interface; the operating system's facility lives in the platform layer.

#include <optional>
#include <string>

namespace vexling {

class TokenProtector {
 public:
  virtual ~TokenProtector() = default;
  // Text that can stand in a file in place of the token, or nothing when no protection
  // facility can be reached (then the token must not be written at all).
  virtual std::optional<std::string> protect(const std::string& token) = 0;
  // The token behind text made by protect, or nothing when text is not such a value or the
  // facility cannot give it back.
  virtual std::optional<std::string> unprotect(const std::string& text) = 0;
  // Drops whatever protect stored outside the text (a keyring entry); ignores any failure.
  virtual void forget(const std::string& text) = 0;
};

}  // namespace vexling
