#pragma once
// Sign-in to the cloud service's user interface (phone number and SMS code, or anonymous) and
// the session file that keeps the signed-in user across restarts.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/cloud_client.h"
#include "core/http_client.h"
#include "core/token_protector.h"
#include "util/clock.h"
#include "util/random.h"

namespace vexling {

struct AuthResult {
  bool success = false;
  std::optional<std::string> user_id;
  std::optional<std::string> token;
  std::optional<std::string> error;
};

struct AuthOptions {
  // Protects the token in the session file; without one the session stays in memory only.
  std::shared_ptr<TokenProtector> protector;
  std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>();
  std::shared_ptr<Random> random = std::make_shared<SeededRandom>(SeededRandom::from_entropy());
  HttpTimeouts timeouts;
};

class AuthManager {
 public:
  using SmsCallback = std::function<void(bool)>;
  using LoginCallback = std::function<void(const AuthResult&)>;

  // Placeholder or missing settings, or a server address that is neither https nor
  // loopback, leave the manager without a service handle.
  AuthManager(std::string app_id, std::string app_key, std::string server = {},
              AuthOptions options = {});

  void initialize();
  // Loads the session file when nothing is held in memory yet.
  std::optional<std::string> get_current_user();
  bool is_logged_in();
  // The token of the session held in memory, for handing to the cloud client.
  std::optional<std::string> get_session_token() const;

  // The request runs on its own detached thread; callback(ok) is called there.
  bool send_sms_code(const std::string& phone, SmsCallback callback = {});
  // Blocks the caller.
  AuthResult login_with_phone(const std::string& phone, const std::string& sms_code,
                              LoginCallback callback = {});
  // Returns at once; the sign-up's outcome reaches only the callback, on its own thread.
  AuthResult login_anonymous(LoginCallback callback = {});
  void logout();
  // "user_id", "phone" and "created_at" of the user, or an empty map.
  std::map<std::string, std::string> get_user_info(const std::optional<std::string>& user_id = {});

  // State shared with the background threads, which may outlive the manager.
  struct Shared;

 private:
  bool has_handle();

  std::shared_ptr<Shared> _shared;
  std::shared_ptr<const Clock> _clock;
  std::shared_ptr<Random> _random;
  std::once_flag _init_once;
  bool _has_handle = false;  // written once under _init_once
};

// The process-wide manager, created on first use from the built-in settings (no handle while
// they are placeholders). init_auth replaces it; the program passes the platform's secret
// store as the protector there.
std::shared_ptr<AuthManager> get_auth();
std::shared_ptr<AuthManager> init_auth(std::string app_id, std::string app_key,
                                       std::string server = {}, AuthOptions options = {});

}  // namespace vexling
